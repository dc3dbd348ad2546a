#pragma once

#include "support/Der.h"
#include "support/TestPki.h"

namespace Halyard::test {

inline constexpr char kIdn[] = "8001011234567";

/// A certificate with this VID, and `rest` after the userInfo of its identity data. Its signature no longer holds.
inline ByteString certificateWithVid(std::string_view hashOid, ByteView virtualId, ByteView rest = {}) {
    const ByteString vid = tlv(0x30, {tlv(0x30, {derOid(hashOid)}), tlv(0xA0, {tlv(0x04, {virtualId})})});
    const ByteString userInfo = tlv(0x30, {tlv(0x30, {derOid("1.2.410.200004.10.1.1.1"), vid})});
    const ByteString identifyData = tlv(0x30, {tlv(0x0C, {"Bob"}), userInfo, rest});
    const ByteString names = tlv(0x30, {tlv(0xA0, {derOid("1.2.410.200004.10.1.1"), tlv(0xA0, {identifyData})})});
    return derReplace(TestPki::bob().certificate, {0, 7, 0, 1}, tlv(0x30, {derOid("2.5.29.17"), tlv(0x04, {names})}));
}

}  // namespace Halyard::test
