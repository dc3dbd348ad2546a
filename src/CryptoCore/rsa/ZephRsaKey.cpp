#include "CryptoCore/rsa/ZephRsaKey.h"

#include <numeric>

#include "CryptoCore/bignum/Gcd.h"
#include "CryptoCore/bignum/Primes.h"
#include "CryptoCore/bignum/RandomNumbers.h"
#include "CryptoCore/der/DerReader.h"
#include "CryptoCore/der/DerWriter.h"

namespace Halyard {
namespace {

constexpr Limb kTwoPrimeVersion = 0;

std::span<const ZephRsaKey::Prime> primesOf(const ZephRsaKey& key) {
    return std::span(key.primes).first(key.primeCount);
}

bool usesCrt(const ZephRsaKey& key) {
    return !key.primes[0].coefficient.isZero();
}

/// The widest public exponent that a key may have. RFC 8017, 3.1 allows any e below n, but a large one lets anyone
/// make a key under which a given signature verifies (a duplicate-signature key: the exponent is a discrete logarithm
/// modulo a prime of the forger's choice), and makes each public operation cost as much as a private one. Keys in use
/// have 3 or 65537; other verifiers take at most 32 or 33 bits.
constexpr size_t kMaxPublicExponentBits = 33;

/// e lies between 3 and n - 1, is odd, as its gcd with lambda(n) must be 1 (RFC 8017, 3.1), and has at most
/// kMaxPublicExponentBits bits: with e = 1 anyone's block would be a signature, and the block of an encryption would be
/// sent in clear.
bool isPublicPartSound(const ZephRsaKey& key) {
    const ZephBigNum& e = key.publicExponent;
    return ZephMontContext::accepts(key.modulus) && ZephRsaKey::isTakenPublicExponent(e) && e < key.modulus;
}

bool isPrivatePartSound(const ZephRsaKey& key) {
    const ZephBigNum& n = key.modulus;
    ZephBigNum product = 1;
    for (const ZephRsaKey::Prime& prime : primesOf(key)) {
        if (prime.value >= n || prime.exponent >= n || prime.coefficient >= n) return false;
        product = std::min(product * prime.value, n + 1);  // stays within the capacity, whatever the key says
    }
    return key.privateExponent < n && (!usesCrt(key) || product == n);
}

// OtherPrimeInfos ::= SEQUENCE OF SEQUENCE { prime, exponent, coefficient }
bool readOtherPrimes(DerReader infos, ZephRsaKey& key) {
    while (infos.hasMore() && key.primeCount < ZephRsaKey::kMaxPrimes) {
        DerReader info = infos.sequence();
        key.primes[key.primeCount++] = {info.integer(), info.integer(), info.integer()};
        if (!info.finished()) return false;
    }
    return infos.finished();
}

std::optional<ZephBigNum> generatePrimeFor(size_t bits, u32 exponent) {
    std::optional<ZephBigNum> prime;
    do {
        prime = zephGeneratePrime(bits);
    } while (prime && std::gcd((*prime - 1).modLimb(exponent), Limb{exponent}) != 1);
    return prime;
}

/// The block may be secret, as a signature's is; only whether it is below the modulus shows.
std::optional<ZephBigNum> blockToNumber(const ZephRsaKey& key, ByteView block) {
    if (block.size() != key.length()) return std::nullopt;
    const ZephBigNum number = ZephBigNum::fromBoundedBytes(block);
    Limb difference[ZephBigNum::kMaxLimbs];
    const Limb below = subtractLimbs(difference, number.limbs(), key.modulus.limbs(), key.modulus.limbCount());
    wipe(difference);
    if (!declassified(below)) return std::nullopt;
    return number;
}

Residue powerModuloPrime(const ZephMontContext& modPrime, const ZephBigNum& base, const ZephBigNum& exponent) {
    const size_t bits = std::max(modPrime.modulus().limbCount(), exponent.limbCount()) * kLimbBits;
    return modPrime.power(modPrime.toResidue(base), exponent, bits);
}

/// c^d mod n by Garner's method (RFC 3447, 5.1.2): starts modulo q, and takes in one prime after another.
ZephBigNum zephRsaPrivateCrt(const ZephRsaKey& key, const ZephBigNum& c) {
    const ZephRsaKey::Prime& q = key.primes[1];
    const ZephMontContext modQ(q.value);
    ZephBigNum m = modQ.toNumber(powerModuloPrime(modQ, c, q.exponent));
    ZephBigNum product = q.value;
    for (const ZephRsaKey::Prime& prime : primesOf(key)) {
        if (&prime == &q) continue;
        const ZephMontContext modPrime(prime.value);
        const Residue gap = modPrime.subtract(powerModuloPrime(modPrime, c, prime.exponent), modPrime.toResidue(m));
        m = m + product * modPrime.toNumber(modPrime.multiply(gap, modPrime.toResidue(prime.coefficient)));
        product = product * prime.value;
    }
    return m;
}

}  // namespace

bool ZephRsaKey::isTakenPublicExponent(const ZephBigNum& e) {
    return e >= 3 && e.isOdd() && e.bitLength() <= kMaxPublicExponentBits;
}

// RSAPublicKey ::= SEQUENCE { modulus, publicExponent }  (RFC 3447, A.1.1)
std::optional<ZephRsaKey> ZephRsaKey::decodePublic(ByteView der) {
    DerReader in = DerReader::wholeSequence(der);
    std::optional<ZephRsaKey> result;  // built in place, since a key is large and wipes every copy
    ZephRsaKey& key = result.emplace();
    key.modulus = in.integer();
    key.publicExponent = in.integer();
    if (!in.finished() || !isPublicPartSound(key)) result.reset();
    return result;
}

// RSAPrivateKey ::= SEQUENCE { version, modulus, publicExponent, privateExponent, prime1, prime2, exponent1,
//                              exponent2, coefficient, otherPrimeInfos OPTIONAL }  (RFC 3447, A.1.2)
std::optional<ZephRsaKey> ZephRsaKey::decodePrivate(ByteView der) {
    DerReader in = DerReader::wholeSequence(der);
    in.integer();  // the version only repeats whether other primes follow
    std::optional<ZephRsaKey> result;
    ZephRsaKey& key = result.emplace();
    key.primeCount = 2;
    Prime& p = key.primes[0];
    Prime& q = key.primes[1];
    for (ZephBigNum* field : {&key.modulus, &key.publicExponent, &key.privateExponent, &p.value, &q.value, &p.exponent,
                              &q.exponent, &p.coefficient}) {
        *field = in.integer();
    }
    const bool sound = (!in.hasMore() || readOtherPrimes(in.sequence(), key)) && in.finished() &&
                       isPublicPartSound(key) && isPrivatePartSound(key);
    if (!sound) result.reset();
    return result;
}

bool ZephRsaKey::isConsistent() const {
    if (!usesCrt(*this) || !isPublicPartSound(*this)) return false;
    const ZephBigNum ed = publicExponent * privateExponent;
    ZephBigNum product = 1;
    bool agree = true;
    for (const Prime& prime : primesOf(*this)) {
        if (prime.value < 3) return false;
        const ZephBigNum order = prime.value - 1;
        agree &= privateExponent % order == prime.exponent && ed % order == 1;
        // p's coefficient inverts q (RFC 3447, A.1.2); q's is unused.
        const ZephBigNum& before = &prime == &primes[0] ? primes[1].value : product;
        if (&prime != &primes[1]) agree &= (prime.coefficient * before) % prime.value == 1;
        product = std::min(product * prime.value, modulus + 1);
    }
    return agree && product == modulus;
}

ResultCode ZephRsaKey::encodePublic(OutputBuffer& der) const {
    return DerWriter(der).integer(modulus).integer(publicExponent).wrapInSequence().result();
}

ResultCode ZephRsaKey::encodePrivate(OutputBuffer& der) const {
    const Prime& p = primes[0];
    const Prime& q = primes[1];
    DerWriter out(der);
    out.integer(kTwoPrimeVersion).integer(modulus).integer(publicExponent).integer(privateExponent);
    out.integer(p.value).integer(q.value).integer(p.exponent).integer(q.exponent).integer(p.coefficient);
    return out.wrapInSequence().result();
}

std::optional<ZephRsaKey> ZephRsaKey::generate(size_t bits, u32 exponent) {
    std::optional<ZephBigNum> first;
    std::optional<ZephBigNum> second;
    do {
        first = generatePrimeFor(bits - bits / 2, exponent);
        second = generatePrimeFor(bits / 2, exponent);
        if (!first || !second) return std::nullopt;
    } while (*first == *second);

    const auto [q, p] = std::minmax(*first, *second);
    const std::optional<ZephBigNum> d = zephBnModInverse(exponent, zephBnLcm(p - 1, q - 1));
    const std::optional<ZephBigNum> coefficient = zephBnModInverse(q, p);
    if (!d || !coefficient) return std::nullopt;
    return ZephRsaKey{.modulus = p * q,
                      .publicExponent = exponent,
                      .privateExponent = *d,
                      .primes = {{{p, *d % (p - 1), *coefficient}, {q, *d % (q - 1)}}},
                      .primeCount = 2};
}

std::optional<NumberBytes> ZephRsaKey::applyPublic(ByteView block) const {
    const std::optional<ZephBigNum> input = blockToNumber(*this, block);
    if (!input) return std::nullopt;
    return NumberBytes::of(ZephMontContext::forPublicModulus(modulus).publicPower(*input, publicExponent), length());
}

std::optional<NumberBytes> ZephRsaKey::applyPrivate(ByteView block) const {
    const std::optional<ZephBigNum> input = blockToNumber(*this, block);
    if (!input) return std::nullopt;
    const ZephMontContext modN = ZephMontContext::forPublicModulus(modulus);

    const std::optional<Residue> blind = randomResidue(modN);
    const std::optional<Residue> unblind = blind ? modN.invert(*blind) : std::nullopt;
    if (!blind || !unblind) return std::nullopt;
    const Residue blinded = modN.multiply(modN.toResidue(*input), modN.publicPower(*blind, publicExponent));

    const Residue root = usesCrt(*this) ? modN.toResidue(zephRsaPrivateCrt(*this, modN.toNumber(blinded)))
                                        : modN.power(blinded, privateExponent, modulus.bitLength());
    if (declassified(modN.publicPower(root, publicExponent) != blinded)) return std::nullopt;
    return NumberBytes::of(modN.toNumber(modN.multiply(root, *unblind)), length());
}

u32 zephRsaParseExponent(ByteView parameters) {
    constexpr u32 kDefaultExponent = 65537;
    const ByteView contents = parameters.from(2);
    if (parameters.size() < 2 || parameters[0] != static_cast<u8>(DerTag::Integer) ||
        parameters[1] != contents.size() || contents.size() > sizeof(u32)) {
        return kDefaultExponent;
    }
    u32 exponent = 0;
    for (const u8 byte : contents) exponent = exponent << 8 | byte;
    return exponent;
}

}  // namespace Halyard
