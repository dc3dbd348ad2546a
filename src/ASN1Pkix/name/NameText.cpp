/*
 * Translates between attribute keywords and object identifiers, and tidies the blanks in text. One
 * constant table serves both directions, findKeyword() by name and typeName() by identifier; both
 * take the first hit, so the order of its entries matters. CollapseBlanks() does not use the
 * table.
 */
#include "ASN1Pkix/name/NameText.h"

#include <algorithm>

#include "ASN1Pkix/Oids.h"
#include "Util/Text.h"

namespace Halyard::dn {
namespace {

/// Of two keywords for one type, the first is printed.
constexpr Keyword kKeywords[] = {
    {"cn", oid::kCommonName, Tag::Utf8String},
    {"ou", oid::kOrganizationalUnitName, Tag::Utf8String},
    {"o", oid::kOrganizationName, Tag::Utf8String},
    {"c", oid::kCountryName, Tag::PrintableString},
    {"l", oid::kLocalityName, Tag::Utf8String},
    {"e", oid::kEmailAddress, Tag::Ia5String},
    {"s", oid::kStateOrProvinceName, Tag::Utf8String},
    {"street", oid::kStreetAddress, Tag::Utf8String},
    {"st", oid::kStreetAddress, Tag::Utf8String},
    {"sn", oid::kSurname, Tag::Utf8String},
    {"serialNumber", oid::kSerialNumber, Tag::PrintableString},
    {"title", oid::kTitle, Tag::Utf8String},
    {"businessCategory", oid::kBusinessCategory, Tag::Utf8String},
    {"givenName", oid::kGivenName, Tag::Utf8String},
    {"initials", oid::kInitials, Tag::Utf8String},
    {"generationQualifier", oid::kGenerationQualifier, Tag::Utf8String},
    {"dnQualifier", oid::kDnQualifier, Tag::PrintableString},
    {"pc", oid::kPostalCode, Tag::Utf8String},
    {"postalCode", oid::kPostalCode, Tag::Utf8String},
    {"dc", oid::kDomainComponent, Tag::Ia5String},
    {"jurisdictionOfIncorporationLocalityName", oid::kJurisdictionLocalityName, Tag::Utf8String},
    {"jurisdictionOfIncorporationStateOrProvinceName", oid::kJurisdictionStateOrProvinceName, Tag::Utf8String},
    {"jurisdictionOfIncorporationCountryName", oid::kJurisdictionCountryName, Tag::Utf8String},
};

bool isBlank(std::string_view unit) {
    // The low octet comes last, so 00 20 is a blank, while 20 20 is a different two-octet
    // character. `unit` must not be empty, as its last octet is read.
    return (unit.back() == ' ' || unit.back() == '\t') && (unit.size() == 1 || unit.front() == '\0');
}

}  // namespace

const Keyword* findKeyword(std::string_view name) {
    const auto sameLetter = [](char a, char b) { return asciiLower(a) == asciiLower(b); };
    for (const Keyword& keyword : kKeywords) {
        // Lengths have to agree too, so "o" does not find "ou". The pointer refers to the constant
        // table and stays valid.
        if (std::ranges::equal(keyword.name, name, sameLetter)) return &keyword;
    }
    return nullptr;
}

std::string_view typeName(std::string_view oid) {
    const Keyword* keyword = std::ranges::find(kKeywords, oid, &Keyword::oid);
    // "street" and "st" share an identifier, and "street" is printed because it stands first. An
    // unknown identifier comes back as the caller's own view, valid only as long as the caller's
    // buffer.
    return keyword != std::end(kKeywords) ? keyword->name : oid;
}

std::string CollapseBlanks(std::string_view text, size_t unitSize) {
    std::string collapsed;
    collapsed.reserve(text.size());
    bool afterBlank = false;
    for (size_t offset = 0; offset < text.size(); offset += unitSize) {
        const std::string_view unit = text.substr(offset, unitSize);
        const bool blank = isBlank(unit);
        if (!blank) {
            // A run of blanks is written only when a word follows it and another came before,
            // which drops the outer ones: "  a \t b " becomes "a b". With two-octet units the
            // blank is written as 00 20.
            if (afterBlank && !collapsed.empty()) collapsed.append(unitSize - 1, '\0').push_back(' ');
            collapsed += unit;
        }
        afterBlank = blank;
    }
    return collapsed;
}

}  // namespace Halyard::dn
