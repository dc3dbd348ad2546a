#pragma once

#include "NvProcess/cert/PPublicKeyUtil.h"
#include "NvProcess/keys/KeyTypes.h"

namespace Halyard {

/// Exports take a SubjectPublicKeyInfo or a certificate in the same argument: whatever is not the one is the other.
inline PublicKeySource publicKeyArgument(ByteView der) {
    return {der, PPublicKeyUtil().parsePubKeyInfo(der) != 0};
}

}  // namespace Halyard
