#pragma once

#include "CryptoCore/Buffers.h"
#include "CryptoCore/bignum/NumberBytes.h"

namespace Halyard {

/// An RSA key (RFC 3447, 3). A public one has only the modulus and the public exponent.
struct ZephRsaKey {
    static constexpr size_t kMaxPrimes = 4;

    struct Prime {
        ZephBigNum value;
        ZephBigNum exponent;  ///< d mod (value - 1)
        /// For p the inverse of q, for q unused, for a further prime the inverse of the product of those before it.
        ZephBigNum coefficient;
    };

    ZephBigNum modulus;
    ZephBigNum publicExponent;
    ZephBigNum privateExponent;
    std::array<Prime, kMaxPrimes> primes;  ///< p, q and any others
    size_t primeCount = 0;

    /// RSAPublicKey and RSAPrivateKey. Nothing unless the modulus is odd and has at most 3,072 bits, every other
    /// number is below it, and the primes, if the key has a coefficient, multiply to it.
    static std::optional<ZephRsaKey> decodePublic(ByteView der);
    /// Whether e is a public exponent that a key may have: odd, at least 3 and at most 33 bits (see the .cpp).
    [[nodiscard]] static bool isTakenPublicExponent(const ZephBigNum& e);
    static std::optional<ZephRsaKey> decodePrivate(ByteView der);
    [[nodiscard]] ResultCode encodePublic(OutputBuffer& der) const;
    /// Whether the parts of a private key agree: the primes, each above 2, multiply to n; e is odd and at least 3; for
    /// every prime r, the exponent is d mod (r - 1) and e d = 1 mod (r - 1), which is e d = 1 mod lambda(n); and each
    /// coefficient inverts the product of the primes before it. The divisions take a time that depends on the lengths.
    [[nodiscard]] bool isConsistent() const;
    /// For a key of two primes.
    [[nodiscard]] ResultCode encodePrivate(OutputBuffer& der) const;

    /// Two primes, p > q. The exponent is odd and at least 3. Nothing when there is no entropy.
    static std::optional<ZephRsaKey> generate(size_t bits, u32 exponent);

    /// k, the length of every block, signature and ciphertext.
    size_t length() const { return modulus.byteLength(); }

    /// Both take and give k bytes; nothing for input of another length, or not below the modulus.
    std::optional<NumberBytes> applyPublic(ByteView block) const;
    /// Blinded, and in constant time. Also gives nothing when there is no entropy, and when the public exponent does
    /// not undo the result: one faulty result would give the primes away.
    std::optional<NumberBytes> applyPrivate(ByteView block) const;
};

/// The exponent that key-generation parameters ask for: a DER INTEGER of at most four octets, or else 65537.
u32 zephRsaParseExponent(ByteView parameters);

}  // namespace Halyard
