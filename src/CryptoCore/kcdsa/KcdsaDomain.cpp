/*
 * Reads, writes, generates and checks KCDSA domain parameters. Generation derives J from a random
 * seed, searches with a counter for a q that makes p = 2Jq + 1 prime, and starts again with a new
 * seed when that fails; only then does it derive g. Decoding looks at the encoding alone, so the
 * arithmetic relations hold for a decoded domain only once validate has confirmed them. A lack of
 * entropy keeps its own verdict throughout, so that it is not mistaken for a composite number.
 */
#include "CryptoCore/kcdsa/KcdsaDomain.h"

#include "CryptoCore/bignum/NumberBytes.h"
#include "CryptoCore/bignum/Primes.h"
#include "CryptoCore/bignum/RandomNumbers.h"
#include "CryptoCore/hash/Hash.h"

namespace Halyard {
namespace {

constexpr size_t kMinOrderBits = 160;

/// An odd number of `bits` bits whose lowest `expandedBits` bits come from the seed.
ZephBigNum expandToCandidate(ByteView seed, size_t expandedBits, size_t bits) {
    NumberBytes bytes = NumberBytes::zeros((expandedBits + 7) / 8);
    zephHas160Expand(bytes.span(), expandedBits, seed);
    ZephBigNum candidate = bytes.number();
    // Fixes the length. With 860 expanded bits out of 864, bits 860 to 862 stay zero and bit 863
    // is set.
    candidate.setBit(bits - 1);
    candidate.setBit(0);
    return candidate;
}

/// The verdict on the first of the numbers that is not prime.
Primality areAllPrime(std::initializer_list<const ZephBigNum*> numbers) {
    for (const ZephBigNum* number : numbers) {
        const Primality verdict = zephIsProbablePrime(*number);
        // Passes NoEntropy on as it is; an empty list would count as prime.
        if (verdict != Primality::ProbablePrime) return verdict;
    }
    return Primality::ProbablePrime;
}

/// Derives J from a fresh seed, then tries q from the seed and a counter until p is prime too. Composite means that
/// this seed leads nowhere.
Primality findPrimes(KcdsaDomain& domain, size_t pBits, size_t qBits) {
    constexpr u32 kMaxCount = 1U << 24;
    constexpr size_t kClearTopBits = 4;  // J stays just above a power of two, so that p seldom gets too long

    const size_t seedLength = (qBits + 7) / 8;
    NumberBytes seedAndCount = NumberBytes::zeros(seedLength + sizeof(u32));
    // A view into the buffer: filling it leaves the last four bytes for the counter, so each
    // candidate q hashes seed and count together.
    const MutableBytes seed = seedAndCount.span().first(seedLength);
    if (!zephPoolRandom(seed)) return Primality::NoEntropy;

    // pBits has to exceed qBits by more than kClearTopBits, or the unsigned subtraction wraps.
    const ZephBigNum j = expandToCandidate(seed, pBits - qBits - kClearTopBits, pBits - qBits);
    if (const Primality verdict = zephIsProbablePrime(j); verdict != Primality::ProbablePrime) return verdict;

    for (u32 count = 1; count <= kMaxCount; ++count) {
        ZephBigNum(count).toBytes(seedAndCount.span().last(sizeof count));
        domain.q = expandToCandidate(seedAndCount, qBits, qBits);
        // The cheap sieve spares most candidates the costly primality tests.
        if (hasSmallFactor(domain.q)) continue;
        // With J = 3 and q = 5 this gives p = 31.
        domain.p = (j * domain.q << 1) + 1;
        // The top bits set in J and q make p at least pBits long, so only excess length needs a
        // test.
        if (domain.p.bitLength() > pBits || hasSmallFactor(domain.p)) continue;
        if (const Primality verdict = areAllPrime({&domain.q, &domain.p}); verdict != Primality::Composite) {
            return verdict;
        }
    }
    return Primality::Composite;
}

}  // namespace

std::optional<KcdsaDomain> KcdsaDomain::decode(ByteView der) {
    DerReader in = DerReader::wholeSequence(der);
    const KcdsaDomain domain = readFields(in);
    if (!in.finished()) return std::nullopt;
    return domain;
}

KcdsaDomain KcdsaDomain::readFields(DerReader& in) {
    // Braces evaluate from left to right, which keeps the reads in the order p, q, g.
    return {in.integer(), in.integer(), in.integer()};
}

DerWriter& KcdsaDomain::writeFields(DerWriter& out) const {
    return out.integer(p).integer(q).integer(g);
}

std::optional<KcdsaDomain> KcdsaDomain::generate(size_t pBits, size_t qBits) {
    KcdsaDomain domain;
    Primality verdict = Primality::Composite;
    while (verdict == Primality::Composite) verdict = findPrimes(domain, pBits, qBits);
    if (verdict == Primality::NoEntropy) return std::nullopt;

    const ZephMontContext modP(domain.p);
    // This is 2J. By Fermat, h^(2J) raised to q is 1, so as q is prime, g is either 1 or of order
    // q. For p = 31, q = 5 and h = 2, g = 2^6 mod 31 = 2, and 2^5 mod 31 = 1.
    const ZephBigNum cofactor = (domain.p - 1) / domain.q;
    while (const std::optional<Residue> h = randomResidue(modP)) {
        domain.g = modP.toNumber(modP.publicPower(*h, cofactor));
        if (domain.g != 1) return domain;
    }
    return std::nullopt;
}

ResultCode KcdsaDomain::validate() const {
    // Comes first because the Montgomery context below needs an accepted modulus.
    if (!ZephMontContext::accepts(p) || q.bitLength() < kMinOrderBits || q >= p || g <= 1 || g >= p) {
        return ZCRV_INVALID_DATA;
    }
    const ZephMontContext modP(p);
    const auto [j, remainder] = (p - 1).dividedBy(q << 1);
    // With g above 1 and q prime, g^q = 1 means that the order of g is exactly q.
    if (!remainder.isZero() || modP.publicPower(modP.toResidue(g), q) != modP.one()) return ZCRV_INVALID_DATA;

    const Primality verdict = areAllPrime({&q, &p, &j});
    if (verdict == Primality::NoEntropy) return ZCRV_STAGED_OPERATION_FAILED;
    return verdict == Primality::ProbablePrime ? ZCRV_OK : ZCRV_INVALID_DATA;
}

}  // namespace Halyard
