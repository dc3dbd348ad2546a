#pragma once

#include "Util/ByteString.h"

namespace Halyard {

/// The flags in the first octet of a key usage (RFC 5280, 4.2.1.3).
namespace keyUsage {

inline constexpr u8 kDigitalSignature = 0x80;
inline constexpr u8 kNonRepudiation = 0x40;
inline constexpr u8 kKeyEncipherment = 0x20;
inline constexpr u8 kDataEncipherment = 0x10;
inline constexpr u8 kKeyAgreement = 0x08;
inline constexpr u8 kKeyCertSign = 0x04;
inline constexpr u8 kCrlSign = 0x02;

/// Whether the flag octets `bits` have any of `flags`.
inline bool hasAny(ByteView bits, u8 flags) {
    return !bits.empty() && (bits.front() & flags) != 0;
}

/// The set flags by their ASN.1 names: "keyCertSign, crlSign". decipherOnly counts in a value of two octets only.
ByteString names(ByteView bits);

}  // namespace keyUsage

}  // namespace Halyard
