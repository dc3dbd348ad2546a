#pragma once

#include <limits>

#include "ASN1/ASN1Integer.h"

namespace Halyard {

/// A file names its own iteration count, so without a limit it could keep a caller busy for hours.
constexpr int kMaxIterationCount = 10'000'000;

/// What one PKCS#12 import may spend, summed over its MAC and every decryption: the largest honest file has a MAC, a
/// key and a certificate bag, each at most at the limit above. More EncryptedData or keys cannot raise it.
constexpr long long kMaxImportIterations = 3LL * kMaxIterationCount;

/// A format that takes the count.
constexpr char kBadIterationCount[] = "The iteration count(%d) is out of range.";

/// The count in a file; one too large for an int stays too large, and one too small stays below 1.
inline int iterationCountOf(const ASN1Integer& count) {
    if (count.fitsInt()) return count.getIntValue();
    return count.isNegative() ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
}

/// A count below 1 derives nothing worth the name (RFC 8018, 4.2; RFC 7292, B.2).
inline bool iterationCountInRange(int count) {
    return count >= 1 && count <= kMaxIterationCount;
}

}  // namespace Halyard
