#pragma once

#include <functional>
#include <string>

// Each bench/<Name>Bench.cpp adds its rows to the one table:
//
//     const Suite kSuite("Hash", [](Table& table) {
//         const ByteString data = ByteString::zeros(kMiB);
//         table.compare({.work = "SHA-256, 1 MiB",
//                        .ours = [&] { require(hash.digest(data) == 0); },
//                        .openssl = [&] { require(SHA256(data.data(), data.size(), out)); },
//                        .bytes = data.size(),
//                        .required = 0.85});
//     });
//
// A row is measured when it is added, so its functions may refer to local variables. Times are processor times.

namespace Halyard::bench {

constexpr size_t kKiB = 1024;
constexpr size_t kMiB = 1024 * kKiB;

using Work = std::function<void()>;

/// The same work done by us and by OpenSSL, in turns; the best turn of each counts.
struct Comparison {
    std::string work;
    Work ours;
    Work openssl;
    /// Processed by one call; 0 reports calls a second.
    size_t bytes = 0;
    /// The least that our rate divided by OpenSSL's may be.
    double required = 0;
    /// Keeps OpenSSL from using AVX-512 IFMA.
    bool withoutIfma = false;
};

/// Work whose median time has a limit.
struct Timing {
    std::string work;
    Work ours;
    double limitSeconds = 0;
    int runs = 9;
};

/// Work whose peak memory, the content included, is limited to a multiple of the content.
struct Footprint {
    std::string work;
    Work ours;
    size_t contentBytes = 0;
    double limit = 0;
};

class Table {
public:
    /// Measures only the rows whose work contains `filter`.
    Table(std::string suite, std::string filter) : m_suite(std::move(suite)), m_filter(std::move(filter)) {}

    void compare(const Comparison& row);
    void time(const Timing& row);
    void peakMemory(const Footprint& row);

    bool allMet() const { return m_allMet; }

private:
    struct Cells;

    bool selects(const std::string& work) const { return work.find(m_filter) != std::string::npos; }
    void print(const Cells& cells);

    std::string m_suite;
    std::string m_filter;
    bool m_allMet = true;
};

/// Registers the rows of a file.
struct Suite {
    Suite(const char* name, void (*addRows)(Table&));
};

/// Ends the program unless the measured work succeeded: a failure is always fast.
void require(bool succeeded, const char* file = __builtin_FILE(), int line = __builtin_LINE());

}  // namespace Halyard::bench
