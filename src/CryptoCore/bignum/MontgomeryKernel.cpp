#include "CryptoCore/bignum/MontgomeryKernel.h"

#include <algorithm>

#include "Platform/CpuFeatures.h"

namespace Halyard {
namespace {

using Workspace = MontgomeryKernel::Workspace;

/// Adds the multiple of m that clears the low half of the product. The high half is then below 2m.
void reduce(Limb* result, Workspace& work) {
    const size_t width = work.width;
    Limb* low = work.product;
    Limb* high = low + width;
    // Each row's carry belongs in the high half, and waits in the limb that the row has cleared.
    for (size_t i = 0; i < width; ++i) low[i] = addProduct(low + i, work.modulus, low[i] * work.factor, width);
    const Limb carry = addLimbs(high, high, low, width);
    const Limb borrow = subtractLimbs(low, high, work.modulus, width);
    selectLimbs(result, maskFromBit(borrow - carry), high, low, width);
}

void multiplyPortably(Limb* result, const Limb* a, const Limb* b, Workspace& work) {
    const size_t width = work.width;
    std::fill_n(work.product, width, 0);
    for (size_t i = 0; i < width; ++i) work.product[i + width] = addProduct(work.product + i, a, b[i], width);
    reduce(result, work);
}

/// Twice the products of different limbs, plus the squares.
void squarePortably(Limb* result, const Limb* a, Workspace& work) {
    const size_t width = work.width;
    Limb* product = work.product;
    std::fill_n(product, width, 0);
    for (size_t i = 0; i < width; ++i) {
        product[i + width] = addProduct(product + 2 * i + 1, a + i + 1, a[i], width - i - 1);
    }

    WideLimb carry = 0;
    for (size_t i = 0; i < width; ++i) {
        WideLimb square = static_cast<WideLimb>(a[i]) * a[i];
        for (Limb* limb : {product + 2 * i, product + 2 * i + 1}) {
            carry += (static_cast<WideLimb>(*limb) << 1) + static_cast<Limb>(square);
            *limb = static_cast<Limb>(carry);
            carry >>= kLimbBits;
            square >>= kLimbBits;
        }
    }
    reduce(result, work);
}

}  // namespace

MontgomeryKernel MontgomeryKernel::choose(size_t limbCount) {
#if defined(__x86_64__)
    using platform::CpuFeature;
    if (platform::cpuHas(CpuFeature::Avx512 | CpuFeature::Avx512Ifma)) {
        if (const std::optional<MontgomeryKernel> kernel = withIfma(limbCount)) return *kernel;
    }
    if (platform::cpuHas(CpuFeature::Bmi2 | CpuFeature::Adx)) return withMulxAdx(limbCount);
#endif
    return {limbCount, multiplyPortably, squarePortably};
}

}  // namespace Halyard
