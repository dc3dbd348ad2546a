#pragma once

#include "NvProcess/tsp/PTimeStampResponseProcess.h"
#include "Util/ByteString.h"
#include "lark/status.h"

namespace Halyard {

/// What the answer to the handle's last request has to match.
struct TimeStampRequestState {
    ByteString hashOid;
    ByteString pMsgImprint;
    ByteString pNonce;
    ByteString pPolicy;  ///< empty when any will do
};

/// The status for a token or an answer that PTimeStampResponseProcess refused with `result`.
inline int tokenFailure(int result, int otherwise) {
    return result == PTimeStampResponseProcess::kUnsupportedKey ? LARK_ERR_UNSUPPORTED_KEY_ALGORITHM : otherwise;
}

}  // namespace Halyard
