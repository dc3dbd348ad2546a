#pragma once

#include "CryptoCore/Result.h"
#include "CryptoCore/bignum/ZephBigNum.h"
#include "CryptoCore/der/DerReader.h"
#include "CryptoCore/der/DerWriter.h"

namespace Halyard {

/// KCDSA domain parameters (TTAS.KO-12.0001): primes p and q with p = 2Jq + 1 for a prime J, and g of order q.
struct KcdsaDomain {
    ZephBigNum p;
    ZephBigNum q;
    ZephBigNum g;

    /// SEQUENCE { p, q, g }. The numbers are not checked.
    static std::optional<KcdsaDomain> decode(ByteView der);
    /// The three INTEGERs, which also open the SEQUENCE of a key.
    static KcdsaDomain readFields(DerReader& in);
    DerWriter& writeFields(DerWriter& out) const;
    /// Nothing when the operating system has no entropy to give.
    static std::optional<KcdsaDomain> generate(size_t pBits, size_t qBits);

    /// ZCRV_INVALID_DATA unless all of the above holds, q has at least 160 bits and p at most 3,072;
    /// ZCRV_STAGED_OPERATION_FAILED without entropy.
    [[nodiscard]] ResultCode validate() const;
};

}  // namespace Halyard
