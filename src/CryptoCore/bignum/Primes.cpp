/*
 * Decides whether a number is prime and generates random primes. Both begin with remainders by a
 * table of small primes, which cost far less than the Miller-Rabin rounds that judge what is left.
 * Testing stops at the first small factor, while generation uses the remainders to sieve a window
 * of odd numbers above one random start.
 */
#include "CryptoCore/bignum/Primes.h"

#include <algorithm>

#include "CryptoCore/bignum/RandomNumbers.h"

namespace Halyard {
namespace {

constexpr size_t kSmallPrimeCount = 2048;
constexpr u32 kLargestSmallPrime = 17863;

constexpr auto kSmallPrimes = [] {
    std::array<u16, kSmallPrimeCount> primes{};
    std::array<bool, kLargestSmallPrime + 1> crossedOut{};
    size_t count = 0;
    for (u32 n = 2; n <= kLargestSmallPrime; ++n) {
        if (crossedOut[n]) continue;
        primes[count++] = static_cast<u16>(n);
        for (u32 multiple = n * n; multiple <= kLargestSmallPrime; multiple += n) crossedOut[multiple] = true;
    }
    return primes;
}();
// A shorter list of primes would leave a zero at the back, and a longer one would overrun the
// array, which constant evaluation rejects.
static_assert(kSmallPrimes.back() == kLargestSmallPrime);

/// Whether `test(prime, n mod prime)` holds for some small prime. Four primes fit a limb, and share one long division.
template <class Test>
bool anySmallRemainder(const ZephBigNum& n, Test test) {
    constexpr size_t kGroupSize = 4;
    for (size_t start = 0; start < kSmallPrimeCount; start += kGroupSize) {
        const auto group = std::span(kSmallPrimes).subspan(start, kGroupSize);
        // Four factors below 2^16 cannot overflow 64 bits, and since each divides the product,
        // this one remainder still yields n modulo each prime.
        Limb product = 1;
        for (const u16 prime : group) product *= prime;
        const Limb remainder = n.modLimb(product);
        for (const u16 prime : group) {
            if (test(prime, static_cast<u32>(remainder % prime))) return true;
        }
    }
    return false;
}

/// Among the odd numbers start + 2i, marks those that are 0 or 1 modulo a small odd prime.
void sieve(const ZephBigNum& start, std::span<bool> unfit) {
    anySmallRemainder(start, [&](u32 prime, u32 remainder) {
        // Odd numbers are all 1 modulo 2, so this prime would mark the whole window.
        if (prime == 2) return false;
        // The inverse of 2, which solves start + 2i = target for i. For prime 7 and remainder 3,
        // target 0 gives i = 4 * 4 % 7 = 2, and 3 + 2 * 2 = 7.
        const u32 half = (prime + 1) / 2;
        for (const u32 target : {0U, 1U}) {
            for (size_t i = (prime + target - remainder) * half % prime; i < unfit.size(); i += prime) unfit[i] = true;
        }
        return false;
    });
}

size_t millerRabinRounds(size_t bits) {
    constexpr std::pair<size_t, size_t> kRoundsFromBits[] = {{1000, 4}, {640, 6}, {512, 8}, {256, 17}, {101, 27}};
    constexpr size_t kRoundsForSmallNumbers = 40;
    // The thresholds descend, so the first match counts: 700 bits take 6 rounds.
    for (const auto& [fromBits, rounds] : kRoundsFromBits) {
        if (bits >= fromBits) return rounds;
    }
    return kRoundsForSmallNumbers;
}

/// n is odd and above 3. It may become a secret prime, so the exponentiation runs in constant time.
Primality millerRabin(const ZephBigNum& n) {
    const size_t bits = n.bitLength();
    const size_t twos = (n - 1).trailingZeros();
    // As n is odd, n and n - 1 shift to the same value: 13 >> 2 and 12 >> 2 are both 3.
    const ZephBigNum oddPart = n >> twos;
    const ZephMontContext modN(n);
    const Residue minusOne = modN.negate(modN.one());

    for (size_t round = millerRabinRounds(bits); round > 0; --round) {
        const std::optional<ZephBigNum> witness = zephRandomBigNum(bits - 1);
        if (!witness) return Primality::NoEntropy;
        Residue y = modN.power(modN.toResidue(*witness), oddPart, bits);
        if (y == modN.one()) continue;
        for (size_t i = 1; i < twos && y != minusOne; ++i) y = modN.square(y);
        if (y != minusOne) return Primality::Composite;
    }
    return Primality::ProbablePrime;
}

}  // namespace

bool hasSmallFactor(const ZephBigNum& n) {
    return anySmallRemainder(n, [&](u32 prime, u32 remainder) { return remainder == 0 && n != prime; });
}

Primality zephIsProbablePrime(const ZephBigNum& n) {
    if (n < 2 || hasSmallFactor(n)) return Primality::Composite;
    // A composite this small would have had a factor in the table.
    return n <= kLargestSmallPrime ? Primality::ProbablePrime : millerRabin(n);
}

std::optional<ZephBigNum> zephGeneratePrime(size_t bits) {
    constexpr size_t kSieveLength = 8192;  // about one number in a hundred passes
    while (const std::optional<ZephBigNum> start = zephRandomBigNum(bits, {.twoTopBits = true, .odd = true})) {
        std::array<bool, kSieveLength> unfit{};
        sieve(*start, unfit);
        for (size_t i = 0; i < kSieveLength; ++i) {
            if (unfit[i]) continue;
            const ZephBigNum candidate = *start + 2 * i;
            // Later candidates are larger still, so only a fresh start helps.
            if (candidate.bitLength() != bits) break;
            const Primality verdict = millerRabin(candidate);
            if (verdict == Primality::Composite) continue;
            wipe(unfit);  // the pattern gives away the prime's remainders
            return verdict == Primality::ProbablePrime ? std::optional(candidate) : std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace Halyard
