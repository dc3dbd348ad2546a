#pragma once

#include "Util/ByteString.h"

namespace Halyard {

/// Shows keyUsage (RFC 5280, 4.2.1.3).
class PKeyUsageUtil {
public:
    /// From the flag octets: "Key Cert Sign, CRL Sign (06)".
    static ByteString parseKeyUsage(ByteView bits);
};

}  // namespace Halyard
