#pragma once

#include "LarkApi/ApiHash.h"
#include "LarkApi/LarkApiContext.h"
#include "NvCrypto/AlgorithmCodes.h"

// What a handle's options ask of the cryptography.

namespace Halyard {

inline bool usesOaep(const LarkApiContext& ctx) {
    return (ctx.ucOption & option::kRsaOaep) != 0;
}

inline bool usesPss(const LarkApiContext& ctx) {
    return (ctx.ucOption & option::kRsaPss) != 0;
}

/// The toolkit's code for the padding of LARK_CRYPT_SetPaddingType.
inline int paddingOf(const LarkApiContext& ctx) {
    if (ctx.ucOption & option::kSslPadding) return padding::kSsl;
    return ctx.ucOption & option::kNoPadding ? padding::kNone : padding::kPkcs5;
}

/// The toolkit's code for the hash of LARK_API_SetHashAlgo, if one was chosen.
inline std::optional<int> chosenHash(const LarkApiContext& ctx) {
    if (ctx.nHashAlg <= 0) return std::nullopt;
    return ctx.nHashAlg & kHashCodeMask;
}

}  // namespace Halyard
