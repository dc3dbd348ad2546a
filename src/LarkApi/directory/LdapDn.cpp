#include "LarkApi/directory/LdapDn.h"

#include <algorithm>
#include <string_view>

#include "ASN1/ASN1Object.h"
#include "ASN1Pkix/name/RRDNSequence.h"
#include "ASN1Pkix/name/RdnReader.h"
#include "Util/UUTF8String.h"
#include "Util/UUnicode.h"

namespace Halyard {
namespace {

struct TypeName {
    std::string_view oid;
    std::string_view name;
};

/// The names of RFC 4514, 3, and of other types that the schemas of RFC 4519 and RFC 4524 give directories.
constexpr TypeName kTypeNames[] = {
    {"2.5.4.3", "CN"},
    {"2.5.4.7", "L"},
    {"2.5.4.8", "ST"},
    {"2.5.4.10", "O"},
    {"2.5.4.11", "OU"},
    {"2.5.4.6", "C"},
    {"2.5.4.9", "STREET"},
    {"0.9.2342.19200300.100.1.25", "DC"},
    {"0.9.2342.19200300.100.1.1", "UID"},
    {"2.5.4.4", "sn"},
    {"2.5.4.5", "serialNumber"},
    {"2.5.4.12", "title"},
    {"2.5.4.42", "givenName"},
    {"2.5.4.43", "initials"},
    {"2.5.4.44", "generationQualifier"},
    {"2.5.4.46", "dnQualifier"},
    {"1.2.840.113549.1.9.1", "email"},
};

constexpr char kHexDigits[] = "0123456789ABCDEF";

void appendHex(std::string& text, u8 byte) {
    text += kHexDigits[byte >> 4];
    text += kHexDigits[byte & 0xF];
}

/// The value as UTF-8, or nothing for a type that has no text form here.
std::optional<ByteString> utf8Of(const ASN1Object& value) {
    const ByteView text = value.getValue();
    ByteString utf8;
    switch (value.m_ucPrimitiveTag) {
        case Tag::PrintableString:
        case Tag::Ia5String:
        case Tag::Utf8String: return ByteString(text);
        case Tag::T61String:  // in practice CP949, as the names of this library's other texts
            if (UUTF8String::KSCToUTF8(text, utf8) != 0) return std::nullopt;
            return utf8;
        case Tag::BmpString: {
            ByteString ucs2(text);
            if (UUnicode::swapBytes(ucs2.data(), ucs2.size()) != 0 || UUTF8String::UnicodeToUTF8(ucs2, utf8) != 0)
                return std::nullopt;
            return utf8;
        }
        default: return std::nullopt;
    }
}

/// RFC 4514, 2.4: the special characters with a backslash, a blank or '#' in front and a blank at the end too,
/// and NUL and the other control characters as a backslash and two hexadecimal digits.
void appendEscaped(std::string& dn, ByteView value) {
    constexpr std::string_view kSpecial = "\"+,;<>\\=";
    for (size_t at = 0; at < value.size(); ++at) {
        const char c = static_cast<char>(value[at]);
        if (value[at] < 0x20 || value[at] == 0x7F) {
            dn += '\\';
            appendHex(dn, value[at]);
            continue;
        }
        const bool isEdgeBlank = c == ' ' && (at == 0 || at + 1 == value.size());
        if (kSpecial.find(c) != std::string_view::npos || isEdgeBlank || (at == 0 && c == '#')) dn += '\\';
        dn += c;
    }
}

}  // namespace

bool ldapDnOf(ByteView nameDer, std::string& dn) {
    dn.clear();
    RRDNSequence name;
    if (name.fromASN1Object(nameDer, Copy::No) != 0) return false;
    RdnReader rdn;
    for (int i = name.count() - 1; i >= 0; --i) {
        if (!rdn.open(name[i]) || rdn.count() == 0) return false;
        for (int j = 0; j < rdn.count(); ++j) {
            if (rdn.select(j) != RdnReader::Fault::None) return false;
            if (!dn.empty()) dn += j == 0 ? ',' : '+';
            // The reader spells identifiers with blanks between the arcs.
            std::string oid(rdn.type().text());
            std::ranges::replace(oid, ' ', '.');
            const auto* type = std::ranges::find(kTypeNames, oid, &TypeName::oid);
            ASN1Object value;
            if (value.fromASN1Object(rdn.value(), Copy::No) != 0) return false;
            const std::optional<ByteString> text = type == std::end(kTypeNames) ? std::nullopt : utf8Of(value);
            dn += type == std::end(kTypeNames) ? oid : type->name;
            dn += '=';
            if (text) {
                appendEscaped(dn, *text);
            } else {
                dn += '#';
                for (const u8 byte : rdn.value()) appendHex(dn, byte);
            }
        }
    }
    return true;
}

}  // namespace Halyard
