#pragma once

// The two-sample Kolmogorov-Smirnov comparison of the timing programs: how far two distributions of times lie apart.

#include <algorithm>
#include <cmath>
#include <vector>

namespace Halyard::bench {

/// The Kolmogorov distribution's tail, Q(lambda) = 2 sum (-1)^(j-1) exp(-2 j^2 lambda^2).
inline double kolmogorovTail(double lambda) {
    if (lambda < 0.2) return 1;
    double sum = 0;
    for (int j = 1; j <= 100; ++j) {
        const double term = 2 * ((j % 2) ? 1 : -1) * std::exp(-2.0 * j * j * lambda * lambda);
        sum += term;
        if (std::fabs(term) < 1e-12) break;
    }
    return std::clamp(sum, 0.0, 1.0);
}

struct KolmogorovSmirnov {
    double statistic;
    double p;
};

/// Two samples, with the asymptotic p-value and the usual small-sample correction of its argument.
inline KolmogorovSmirnov compare(std::vector<double> a, std::vector<double> b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    double d = 0;
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const double x = std::min(a[i], b[j]);
        while (i < a.size() && a[i] <= x) ++i;
        while (j < b.size() && b[j] <= x) ++j;
        d = std::max(d, std::fabs(static_cast<double>(i) / a.size() - static_cast<double>(j) / b.size()));
    }
    const double n = static_cast<double>(a.size()) * b.size() / (a.size() + b.size());
    const double root = std::sqrt(n);
    return {d, kolmogorovTail((root + 0.12 + 0.11 / root) * d)};
}

inline double median(std::vector<double> times) {
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

}  // namespace Halyard::bench
