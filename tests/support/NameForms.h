#pragma once

#include <cctype>
#include <functional>
#include <string>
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

namespace Halyard::test {

/// Another Name beside a sound one, and whether RFC 5280, 7.1 makes them the same.
struct Respelling {
    const char* label;
    ByteString name;
    bool isSame;
    /// A value that cannot be prepared: it matches no other spelling, but neither is it surely another name, so it
    /// escapes no exclusion and hides no revocation.
    bool cannotTell = false;
};

/// Respellings of `name`, whose O and CN are UTF8Strings and whose CN holds a space: other string types, case and
/// spaces, and the characters mapped to nothing (RFC 4518, 2.2), which make the same name; a letter changed, which
/// makes another; a NUL wherever it stands and in every string type, or a prohibited character (RFC 4518, 2.4),
/// which make a value that cannot be prepared.
inline std::vector<Respelling> respellings(ByteView name) {
    const ByteString organisation = derOid("2.5.4.10");
    const ByteString commonName = derOid("2.5.4.3");
    const auto replaced = [&](const ByteString& type, const std::function<ByteString(const std::string&)>& value) {
        ByteString rdns;
        for (const ByteString& rdn : derChildren(name)) {
            if (derAt(rdn, {0, 0}) != type) {
                rdns += rdn;
                continue;
            }
            const ByteString text = derContents(derAt(rdn, {0, 1}));
            rdns += tlv(0x31, {tlv(0x30, {type, value(std::string(text.text()))})});
        }
        return tlv(0x30, {rdns});
    };
    const auto widened = [](const std::string& text, size_t width) {
        std::string wide;
        for (const char c : text) wide += std::string(width - 1, '\0') + c;
        return wide;
    };
    const auto as = [](u8 tag) { return [tag](const std::string& text) { return tlv(tag, {ByteString(text)}); }; };
    const auto utf8 = [](const std::string& text) { return tlv(0x0C, {ByteString(text)}); };
    return {
        {"O as PrintableString", replaced(organisation, as(0x13)), true},
        {"O as VisibleString", replaced(organisation, as(0x1A)), true},
        {"O as UniversalString",
         replaced(organisation, [&](const std::string& t) { return tlv(0x1C, {ByteString(widened(t, 4))}); }), true},
        {"O as BMPString",
         replaced(organisation, [&](const std::string& t) { return tlv(0x1E, {ByteString(widened(t, 2))}); }), true},
        {"O in capitals",
         replaced(organisation,
                  [&](std::string t) {
                      for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                      return utf8(t);
                  }),
         true},
        {"O between spaces", replaced(organisation, [&](const std::string& t) { return utf8("  " + t + "   "); }),
         true},
        {"CN with its space tripled",
         replaced(commonName,
                  [&](std::string t) {
                      t.replace(t.find(' '), 1, "   ");
                      return utf8(t);
                  }),
         true},
        {"O with a letter changed",
         replaced(organisation,
                  [&](std::string t) {
                      t.back() = t.back() == 'z' ? 'y' : 'z';
                      return utf8(t);
                  }),
         false},
        {"O with a soft hyphen and a zero width space",
         replaced(
             organisation,
             [&](const std::string& t) { return utf8(t.substr(0, 1) + "\xC2\xAD" + t.substr(1) + "\xE2\x80\x8B"); }),
         true},
        {"O with a control character", replaced(organisation, [&](const std::string& t) { return utf8(t + '\x01'); }),
         true},
        {"O with a NUL appended", replaced(organisation, [&](const std::string& t) { return utf8(t + '\0'); }), false,
         true},
        {"CN with a NUL appended", replaced(commonName, [&](const std::string& t) { return utf8(t + '\0'); }), false,
         true},
        {"O as PrintableString with a NUL appended",
         replaced(organisation, [&](const std::string& t) { return tlv(0x13, {ByteString(t + '\0')}); }), false, true},
        {"O as IA5String after a NUL",
         replaced(organisation, [&](const std::string& t) { return tlv(0x16, {ByteString('\0' + t)}); }), false, true},
        {"O as BMPString with a NUL appended",
         replaced(organisation, [&](const std::string& t) { return tlv(0x1E, {ByteString(widened(t + '\0', 2))}); }),
         false, true},
        {"O with a private use character appended",
         replaced(organisation, [&](const std::string& t) { return utf8(t + "\xEE\x80\x80"); }), false, true},
    };
}

}  // namespace Halyard::test
