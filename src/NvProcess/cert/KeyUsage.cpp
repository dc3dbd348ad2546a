#include "NvProcess/cert/KeyUsage.h"

#include "NvProcess/cert/DisplayText.h"

namespace Halyard {

ByteString keyUsage::names(ByteView bits) {
    static constexpr const char* kNames[] = {
        "digitalSignature", "nonRepudiation", "keyEncipherment", "dataEncipherment", "keyAgreement",
        "keyCertSign",      "crlSign",        "encipherOnly",    "decipherOnly",
    };
    return namesOfBits(bits.size() == 2 ? bits : bits.first(1), kNames);
}

}  // namespace Halyard
