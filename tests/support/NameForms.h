#pragma once

#include <vector>

#include "support/Bytes.h"
#include "support/Der.h"

namespace Halyard::test {

/// A Name (RFC 5280, 4.1.2.4) as a directoryName and on its own, sound or in one of the shapes that X.501 does not
/// write. `name` is empty for a shape that only a directoryName can take.
struct NameForm {
    const char* label;
    ByteString directoryName;
    ByteString name;
    bool isSound = false;
};

/// `sound`, a Name of at least one RDN, and each malformed form of it.
inline std::vector<NameForm> nameForms(ByteView sound) {
    const std::vector<ByteString> rdns = derChildren(sound);
    ByteString all;
    for (const ByteString& rdn : rdns) all += rdn;
    ByteString rest;
    for (size_t i = 1; i < rdns.size(); ++i) rest += rdns[i];
    const ByteString null = hex("0500");
    const ByteString cn = derOid("2.5.4.3");
    const ByteString value = tlv(0x0C, {ByteString("x")});
    const auto both = [](const char* label, const ByteString& name) {
        return NameForm{label, tlv(0xA4, {name}), name};
    };
    const auto appended = [&](ByteView rdn) { return tlv(0x30, {all, rdn}); };
    return {
        {"sound", tlv(0xA4, {sound}), ByteString(sound), true},
        both("a NULL among the RDNs", tlv(0x30, {rdns[0], null, rest})),
        both("a NULL before the RDNs", tlv(0x30, {null, all})),
        both("a NULL after the RDNs", tlv(0x30, {all, null})),
        both("an empty RDN", appended(hex("3100"))),
        both("an RDN that is a SEQUENCE", appended(tlv(0x30, {tlv(0x30, {cn, value})}))),
        both("an attribute of three components", appended(tlv(0x31, {tlv(0x30, {cn, value, value})}))),
        both("an attribute without a value", appended(tlv(0x31, {tlv(0x30, {cn})}))),
        both("an attribute whose type is no OID", appended(tlv(0x31, {tlv(0x30, {value, value})}))),
        both("a NULL for an attribute", appended(tlv(0x31, {null}))),
        both("the Name wrapped twice", tlv(0x30, {sound})),
        both("a SET for the Name", tlv(0x31, {all})),
        {"84 around the RDNs", tlv(0x84, {all}), {}},
        {"84 around the Name", tlv(0x84, {sound}), {}},
        {"an empty [4]", hex("A400"), {}},
        {"two Names under [4]", tlv(0xA4, {sound, sound}), {}},
    };
}

}  // namespace Halyard::test
