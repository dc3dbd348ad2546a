#pragma once

#include "CryptoCore/Buffers.h"
#include "CryptoCore/hash/Hash.h"
#include "CryptoCore/kcdsa/KcdsaDomain.h"

namespace Halyard {

/// How the commitment W = g^k is hashed.
enum class KcdsaForm {
    Standard,  ///< as wide as p
    Variant,   ///< without leading zero bytes; the signer picks a W that has none, so both forms verify it
};

/// A KCDSA key (TTAS.KO-12.0001), and the signatures made with it: SEQUENCE { r BIT STRING, s INTEGER }.
struct ZephKcdsaKey {
    KcdsaDomain domain;
    ZephBigNum x;  ///< zero in a public key
    ZephBigNum y;  ///< g^(1/x) mod p

    /// SEQUENCE { p, q, g, y } and SEQUENCE { p, q, g, x, y }. Nothing unless p and q are odd, p has at most 3,072
    /// bits, every other number is below it, and x is no multiple of q.
    static std::optional<ZephKcdsaKey> decodePublic(ByteView der);
    static std::optional<ZephKcdsaKey> decodePrivate(ByteView der);
    [[nodiscard]] ResultCode encodePublic(OutputBuffer& der) const;
    [[nodiscard]] ResultCode encodePrivate(OutputBuffer& der) const;

    /// Whether y is g^(1/x) mod p: one inversion modulo q and one exponentiation by a number of q's size, which is
    /// what a signature costs. Runs in constant time in x.
    [[nodiscard]] bool holdsItsPublicValue() const;
    /// Whether the domain and x agree (KcdsaDomain, without the primality tests): p odd, q odd and dividing p - 1,
    /// 1 < g < p with g^q = 1 mod p, 0 < x < q; and y, if `withY`, below p and holdsItsPublicValue.
    [[nodiscard]] bool isConsistentPrivate(bool withY) const;

    /// The domain must be valid. Nothing when the operating system has no entropy to give.
    static std::optional<ZephKcdsaKey> generate(const KcdsaDomain& domain);

    /// Runs in constant time. ZCRV_NOT_ENOUGH_BUFFER; ZCRV_STAGED_OPERATION_FAILED when no nonce can be found.
    [[nodiscard]] ResultCode sign(HashType hash, KcdsaForm form, ByteView message, OutputBuffer& signature) const;
    /// ZCRV_INVALID_SIGNATURE for one that does not decode, ZCRV_VERIFY_FAIL for one that is wrong.
    [[nodiscard]] ResultCode verify(HashType hash, KcdsaForm form, ByteView message, ByteView signature) const;
};

}  // namespace Halyard
