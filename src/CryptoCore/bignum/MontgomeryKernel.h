#pragma once

#include <optional>

#include "CryptoCore/bignum/Limbs.h"

namespace Halyard {

/// The inner loops of Montgomery arithmetic. With R = 2^(64 * width), they give a * b / R modulo m, fully reduced, for
/// any operands whose product is below m * R. They run in constant time, and the result may be an operand.
struct MontgomeryKernel {
    static constexpr size_t kMaxWidth = 48;

    struct Workspace {
        const Limb* modulus;
        size_t width;
        Limb factor;  ///< -1 / m modulo 2^64
        Limb product[2 * kMaxWidth];
    };

    /// Limbs in every operand. It may exceed what the modulus needs: any R above m will do.
    size_t width;
    void (*multiply)(Limb* result, const Limb* a, const Limb* b, Workspace& work);
    void (*square)(Limb* result, const Limb* a, Workspace& work);

    /// The fastest kernel that this processor has for a modulus of `limbCount` limbs, at most kMaxWidth.
    static MontgomeryKernel choose(size_t limbCount);

private:
    static MontgomeryKernel withMulxAdx(size_t limbCount);
    /// For the sizes that matter: above 512 bits and up to 2,048.
    static std::optional<MontgomeryKernel> withIfma(size_t limbCount);
};

}  // namespace Halyard
