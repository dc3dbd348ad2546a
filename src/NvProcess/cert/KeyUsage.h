#pragma once

#include "Util/ByteString.h"

namespace Halyard {

/// The nine flags of a key usage (RFC 5280, 4.2.1.3), as the first two octets of its BIT STRING read big-endian:
/// digitalSignature is the high bit of the first octet, decipherOnly the high bit of the second.
namespace keyUsage {

inline constexpr u16 kDigitalSignature = 0x8000;
inline constexpr u16 kNonRepudiation = 0x4000;
inline constexpr u16 kKeyEncipherment = 0x2000;
inline constexpr u16 kDataEncipherment = 0x1000;
inline constexpr u16 kKeyAgreement = 0x0800;
inline constexpr u16 kKeyCertSign = 0x0400;
inline constexpr u16 kCrlSign = 0x0200;
inline constexpr u16 kEncipherOnly = 0x0100;
inline constexpr u16 kDecipherOnly = 0x0080;

/// The first octet of a BIT STRING that holds `flags` of the first seven alone.
constexpr u8 firstOctet(u16 flags) {
    return static_cast<u8>(flags >> 8);
}

/// The set flags by their ASN.1 names: "keyCertSign, crlSign"; empty when none is set. decipherOnly counts in a value
/// of two octets only, as in KeyUsage::of.
ByteString names(ByteView bits);

}  // namespace keyUsage

/// A certificate's keyUsage as it was read: absent, or present with the flags it sets, of all nine. A present value
/// that sets none is empty, and is no absent one: RFC 5280, 4.2.1.3 has at least one bit set where the extension
/// appears, and a key is used only as its bits allow.
class KeyUsage {
public:
    /// No keyUsage extension: the key is not limited by one.
    static KeyUsage absent() { return KeyUsage(); }
    /// From the content octets of the BIT STRING. The nine flags fill two octets: decipherOnly is read where there are
    /// two, and a longer value names no flag beyond the first octet's.
    static KeyUsage of(ByteView bits);

    bool isPresent() const { return m_isPresent; }
    /// Present, and not one of the nine flags set.
    bool isEmpty() const { return m_isPresent && m_flags == 0; }
    u16 flags() const { return m_flags; }

    /// Whether the value is present and sets any of `flags`.
    bool hasAny(u16 flags) const { return m_isPresent && (m_flags & flags) != 0; }
    /// Whether the value is present and sets all of `flags`.
    bool hasAll(u16 flags) const { return m_isPresent && (m_flags & flags) == flags; }
    /// Whether the key may serve a use that any of `flags` allows: an absent value limits nothing.
    bool allowsAny(u16 flags) const { return !m_isPresent || (m_flags & flags) != 0; }

private:
    bool m_isPresent = false;
    u16 m_flags = 0;
};

}  // namespace Halyard
