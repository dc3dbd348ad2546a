/*
 * Decodes key usage octets into names or a 16-bit flag word.
 */
#include "NvProcess/cert/KeyUsage.h"

#include <algorithm>

#include "NvProcess/cert/DisplayText.h"

namespace Halyard {

ByteString keyUsage::names(ByteView bits) {
    static constexpr const char* kNames[] = {
        "digitalSignature", "nonRepudiation", "keyEncipherment", "dataEncipherment", "keyAgreement",
        "keyCertSign",      "crlSign",        "encipherOnly",    "decipherOnly",
    };
    // With three octets or more only the first is read, and an empty value stays empty.
    return namesOfBits(bits.size() == 2 ? bits : bits.first(std::min<size_t>(bits.size(), 1)), kNames);
}

KeyUsage KeyUsage::of(ByteView bits) {
    KeyUsage usage;
    usage.m_isPresent = true;
    // An empty value leaves the flags at 0, present but empty. The octets 00 80 give 0x0080,
    // kDecipherOnly.
    if (!bits.empty()) usage.m_flags = static_cast<u16>(bits[0] << 8);
    if (bits.size() == 2) usage.m_flags |= bits[1] & 0x80;  // decipherOnly, the one flag of the second octet
    return usage;
}

}  // namespace Halyard
