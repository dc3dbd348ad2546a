#include "CryptoCore/bignum/RandomNumbers.h"

#include "CryptoCore/bignum/NumberBytes.h"

namespace Halyard {

std::optional<ZephBigNum> zephRandomBigNum(size_t bits, RandomShape shape) {
    NumberBytes bytes = NumberBytes::zeros((bits + 7) / 8);
    if (!zephRandomBits(bytes.span(), bits, shape)) return std::nullopt;
    return bytes.number();
}

std::optional<Residue> randomResidue(const ZephMontContext& context) {
    constexpr size_t kSurplusBytes = 8;  // leaves the reduction a bias below 2^-64 (FIPS 186-4, B.2.1)
    if (context.modulus() == 1) return std::nullopt;

    NumberBytes bytes = NumberBytes::zeros(context.modulus().byteLength() + kSurplusBytes);
    while (zephPoolRandom(bytes.span())) {
        const Residue residue = context.toResidue(bytes.number());
        if (!declassified(residue.isZero())) return residue;  // a draw that is thrown away shows nothing
    }
    return std::nullopt;
}

}  // namespace Halyard
