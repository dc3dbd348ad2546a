#include "LarkApi/ApiHash.h"

#include "NvCrypto/AlgorithmCodes.h"
#include "lark/algorithms.h"

namespace Halyard {

std::optional<int> toolkitHashOf(int apiCode) {
    switch (apiCode) {
        case LARK_HASH_DEFAULT: return 0;
        case LARK_HASH_SHA1: return alg::kSha1;
        case LARK_HASH_MD5: return alg::kMd5;
        case LARK_HASH_HAS160: return alg::kHas160;
        case LARK_HASH_SHA256: return alg::kSha256;
        case LARK_HASH_SHA512: return alg::kSha512;
        default: return std::nullopt;
    }
}

}  // namespace Halyard
