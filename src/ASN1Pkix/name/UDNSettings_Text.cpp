// Names given as text: parsing them, and comparing two without building records.

#include <algorithm>
#include <utility>

#include "ASN1/ASN1IA5String.h"
#include "ASN1/ASN1PrintableString.h"
#include "ASN1Pkix/name/NameText.h"
#include "ASN1Pkix/name/RX520name.h"
#include "ASN1Pkix/name/UDNSettings.h"
#include "Util/Text.h"
#include "Util/UUnicode.h"

namespace Halyard {
namespace {

constexpr size_t kMaxTextSize = 256;
constexpr size_t kMaxKeywordSize = 49;
constexpr size_t kNotFound = std::string_view::npos;

struct Component {
    std::string_view keyword;
    std::string value;       ///< with its blanks collapsed
    bool joinsNext = false;  ///< a '+' follows
    // Set when another '=' follows with no separator before it; the value is then left empty and
    // the rest of the text is given up.
    bool unseparated = false;
};

std::string_view trimBlanks(std::string_view text) {
    constexpr char kBlanks[] = " \t";
    const size_t first = text.find_first_not_of(kBlanks);
    return first == kNotFound ? std::string_view() : text.substr(first, text.find_last_not_of(kBlanks) + 1 - first);
}

bool hasComponent(std::string_view text) {
    return text.find('=') != kNotFound;
}

/// Takes a component off the front of `text`. Its value ends at the last of `separators` before the next '='.
Component takeComponent(std::string_view& text, const char* separators) {
    // The text must hold a '=', which the callers' loops check first. With "o=A,B,c=KR" and the
    // separator ',', the next '=' is at 5 in "A,B,c=KR" and the last comma before it at 3, so the
    // value is "A,B" and "c=KR" remains.
    const size_t equals = text.find('=');
    const std::string_view keyword = trimBlanks(text.substr(0, equals));
    const std::string_view rest = text.substr(equals + 1);
    // Emptied in advance so that both early returns end the caller's loop; the views taken above
    // still point at the characters themselves.
    text = {};

    const size_t nextEquals = rest.find('=');
    // The last component keeps whatever follows its '=', separators included: "c=KR,x" gives the
    // value "KR,x".
    if (nextEquals == kNotFound) return {.keyword = keyword, .value = dn::CollapseBlanks(rest)};
    const size_t end = rest.find_last_of(separators, nextEquals);
    if (end == kNotFound) return {.keyword = keyword, .unseparated = true};
    text = rest.substr(end + 1);
    return {.keyword = keyword, .value = dn::CollapseBlanks(rest.substr(0, end)), .joinsNext = rest[end] == '+'};
}

template <class String>
bool encodeAs(ByteView text, ByteString& der) {
    String string;
    if (string.setValue(text) != 0) return false;
    der = string.takeASN1Object();
    return true;
}

/// Returns 0 or the result of Str2RDN, as does the next.
int encodeValue(Tag type, ByteView text, ByteString& der) {
    if (type == Tag::Ia5String) return encodeAs<ASN1IA5String>(text, der) ? 0 : 4;
    if (type == Tag::PrintableString) return encodeAs<ASN1PrintableString>(text, der) ? 0 : 6;
    ByteString ucs2;
    if (UUnicode::KSC2Unicode(text, ucs2) != 0) return 10;
    RX520name string;
    string.setUTF8String(ucs2);
    der = string.takeASN1Object();
    return 0;
}

int addAttribute(const Component& component, RRelativeDistinguishedName& rdn) {
    if (component.keyword.size() > kMaxKeywordSize) return 2;
    const dn::Keyword* keyword = dn::findKeyword(component.keyword);
    RAttributeTypeAndValue attribute;
    // A keyword that is not in the table goes to setType as it stands, so a written object
    // identifier is accepted here and its value becomes a UTF8String.
    if (component.unseparated || attribute.setType(keyword ? keyword->oid : component.keyword) != 0) return 3;
    const Tag type = keyword ? keyword->valueType : Tag::Utf8String;
    if (const int result = encodeValue(type, component.value, attribute.m_value)) return result;
    rdn.add(attribute);
    return 0;
}

/// Case counts only in a value that a PrintableString could not hold.
std::string foldPrintable(std::string value) {
    const auto printable = [](char c) { return ASN1PrintableString::kAlphabet.contains(static_cast<u8>(c)); };
    return std::ranges::all_of(value, printable) ? asciiLower(value) : std::move(value);
}

/// Attribute types with their normalised values.
using SortedComponents = std::vector<std::pair<std::string_view, std::string>>;

/// Returns 0 or the result of CompareByName.
int readComponents(std::string_view text, int unknownKeyword, SortedComponents& components) {
    while (hasComponent(text)) {
        Component component = takeComponent(text, ",");
        if (component.keyword.size() > kMaxKeywordSize) return 2;
        if (component.unseparated) return 1;
        const dn::Keyword* keyword = dn::findKeyword(component.keyword);
        if (!keyword) return unknownKeyword;
        // Storing the identifier instead of the keyword lets different spellings of one type
        // compare equal.
        components.emplace_back(keyword->oid, foldPrintable(std::move(component.value)));
    }
    // Sorting makes plain equality independent of order while still counting duplicates: "o=A,o=B"
    // equals "o=B,o=A", but not "o=A".
    std::ranges::sort(components);
    return 0;
}

}  // namespace

int UDNSettings::Str2RDN(ByteView dnText, RRDNSequence& name) {
    name.clear();
    if (dnText.empty()) return 0;
    if (dnText.size() > kMaxTextSize) return 1;
    // The size limit above applies to the whole input, although parsing stops at the first NUL.
    std::string_view text = dnText.text().substr(0, dnText.text().find('\0'));
    if (!hasComponent(text)) return 15;

    std::vector<ByteString> rdns;
    RRelativeDistinguishedName rdn;
    while (hasComponent(text)) {
        const Component component = takeComponent(text, ",+");
        if (const int result = addAttribute(component, rdn)) return result;
        // After a '+' the RDN stays open for the next attribute. A '+' is reported only when
        // another '=' follows, so the loop cannot end with an RDN still open.
        if (component.joinsNext) continue;
        rdns.push_back(rdn.takeASN1Object());
        // The record is reused, and must not carry its attributes into the next RDN.
        rdn.clear();
    }
    // The text starts with the most specific RDN but element 0 is the most general, so
    // "cn=Kim,o=Acme,c=KR" is added as c, o, cn. Adding only after everything has parsed keeps the
    // name empty on the earlier failures.
    std::for_each(rdns.rbegin(), rdns.rend(), [&](const ByteString& der) { name.addEncoded(der); });
    return 0;
}

int UDNSettings::CompareByName(ByteView dnText1, ByteView dnText2) {
    if (dnText1.empty() || dnText2.empty()) return 1;
    // Both are read first: two equal texts that cannot be taken apart name nothing, and so not the same name.
    SortedComponents first;
    SortedComponents second;
    if (const int result = readComponents(dnText1.text(), 3, first)) return result;
    if (const int result = readComponents(dnText2.text(), 4, second)) return result;
    return !first.empty() && first == second ? 0 : 1;
}

}  // namespace Halyard
