#pragma once

#include "LarkApi/directory/DirectoryUrl.h"

namespace Halyard {

/// Fetches one object with an HTTP GET and gives it as DER: a body in Base64 is decoded, and so is one in PEM when
/// the path contains "pem". There is no TLS, and no redirect is followed.
/// 0, LARK_ERR_TIMEOUT, LARK_ERR_BASE64_DECODE or one of LARK_ERR_HTTP_*; `der` is of use only after 0.
int fetchByHttp(ApiCall call, const DirectoryUrl& url, ByteString& der);

}  // namespace Halyard
