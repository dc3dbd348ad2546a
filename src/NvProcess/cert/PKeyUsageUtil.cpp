#include "NvProcess/cert/PKeyUsageUtil.h"

#include "NvProcess/cert/DisplayText.h"

namespace Halyard {

ByteString PKeyUsageUtil::parseKeyUsage(ByteView bits) {
    static constexpr const char* kNames[] = {
        "Digital Signature", "Non Repudiation", "Key Encipherment", "Data Encipherment", "Key Agreement",
        "Key Cert Sign",     "CRL Sign",        "Encipher Only",    "Decipherment Only",
    };
    return ByteString::concat({namesOfBits(bits, kNames), " (", toHex(bits), ")"});
}

}  // namespace Halyard
