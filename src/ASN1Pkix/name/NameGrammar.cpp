/*
 * Checks that encoded bytes have the structure of a distinguished name and keeps nothing of them.
 * take() splits one element off the front of a buffer; each level applies it to the content of the
 * level above, from directoryName through Name and RDN down to the attribute. An attribute value
 * only has to be a single element, whatever its type.
 */
#include "ASN1Pkix/name/NameGrammar.h"

#include <optional>

#include "ASN1/ASN1Object.h"

namespace Halyard::dn {
namespace {

constexpr u8 kSequence = ber::identifier(Tag::Sequence);
constexpr u8 kSet = ber::identifier(Tag::Set);
constexpr u8 kOid = ber::identifier(Tag::Oid);
// Compared with the whole identifier octet, so a primitive [4], 0x84, is not taken for the
// constructed one, 0xA4.
constexpr u8 kDirectoryName = ber::constructedContext(4);

struct Element {
    u8 identifier;
    ByteView content;
    ByteView rest;
};

/// The element at the start of `der`: the DER form split at once, any other BER form decoded.
std::optional<Element> take(ByteView der) {
    if (const auto element = ASN1Object::definiteElement(der)) {
        return Element{element->identifier, element->content, element->rest};
    }
    const ByteView whole = ASN1Object::firstElement(der);
    if (whole.empty()) return std::nullopt;
    return Element{whole.front(), ASN1Object::contentOf(whole), der.from(whole.size())};
}

/// X.690 8.19: subidentifiers in base 128, none with a leading 0x80, the last one ended.
bool isOidContent(ByteView content) {
    // An octet of 0x80 or more announces another, so it cannot be the last. 2A 86 48 passes; 2A 80
    // 01 fails, because its 80 opens a subidentifier with a padding zero.
    if (content.empty() || content.back() >= ber::kMoreDigits) return false;
    bool startsSubidentifier = true;
    for (const u8 octet : content) {
        if (startsSubidentifier && octet == ber::kMoreDigits) return false;
        startsSubidentifier = octet < ber::kMoreDigits;
    }
    return true;
}

bool isAttributeTypeAndValue(ByteView content) {
    const auto type = take(content);
    if (!type || type->identifier != kOid || !isOidContent(type->content)) return false;
    const auto value = take(type->rest);
    return value && value->rest.empty();
}

bool isRdnContent(ByteView content) {
    if (content.empty()) return false;
    while (!content.empty()) {
        const auto attribute = take(content);
        if (!attribute || attribute->identifier != kSequence || !isAttributeTypeAndValue(attribute->content)) {
            return false;
        }
        content = attribute->rest;
    }
    return true;
}

}  // namespace

bool isRdn(ByteView rdn) {
    const auto element = take(rdn);
    return element && element->identifier == kSet && element->rest.empty() && isRdnContent(element->content);
}

bool isNameContent(ByteView content) {
    // Unlike an RDN, a Name may be empty: no content means no pass through the loop, and the
    // result is true.
    while (!content.empty()) {
        const auto rdn = take(content);
        if (!rdn || rdn->identifier != kSet || !isRdnContent(rdn->content)) return false;
        content = rdn->rest;
    }
    return true;
}

bool isDirectoryName(ByteView der) {
    const auto wrapper = take(der);
    if (!wrapper || wrapper->identifier != kDirectoryName) return false;
    // What follows the wrapper is left to the caller, but inside it the Name must stand alone.
    const auto name = take(wrapper->content);
    return name && name->identifier == kSequence && name->rest.empty() && isNameContent(name->content);
}

}  // namespace Halyard::dn
