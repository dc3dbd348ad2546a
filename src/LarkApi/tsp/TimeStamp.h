#pragma once

#include "Util/ByteString.h"

namespace Halyard {

/// What the answer to the handle's last request has to match.
struct TimeStampRequestState {
    ByteString hashOid;
    ByteString pMsgImprint;
    ByteString pNonce;
    ByteString pPolicy;  ///< empty when any will do
};

}  // namespace Halyard
