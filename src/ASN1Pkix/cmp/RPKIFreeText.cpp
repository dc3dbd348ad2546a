#include "ASN1Pkix/cmp/RPKIFreeText.h"

#include <algorithm>

#include "ASN1/ASN1UTF8String.h"

namespace Halyard {
namespace {

struct OctetRange {
    u8 low, high;

    bool contains(u8 octet) const { return octet >= low && octet <= high; }
};

constexpr OctetRange kContinuation{0x80, 0xBF};

/// The narrower second octets shut out overlong forms, surrogates and values beyond U+10FFFF.
struct CharacterForm {
    size_t size;
    OctetRange first;
    OctetRange second = kContinuation;

    bool starts(ByteView text) const {
        if (text.size() < size || !first.contains(text.front())) return false;
        for (size_t i = 1; i < size; ++i) {
            if (!(i == 1 ? second : kContinuation).contains(text[i])) return false;
        }
        return true;
    }
};

constexpr CharacterForm kCharacterForms[] = {
    {1, {' ', '~'}},
    {1, {'\t', '\n'}},
    {1, {'\r', '\r'}},
    {2, {0xC2, 0xDF}},
    {3, {0xE0, 0xE0}, {0xA0, 0xBF}},
    {3, {0xE1, 0xEC}},
    {3, {0xED, 0xED}, {0x80, 0x9F}},
    {3, {0xEE, 0xEF}},
    {4, {0xF0, 0xF0}, {0x90, 0xBF}},
    {4, {0xF1, 0xF3}},
    {4, {0xF4, 0xF4}, {0x80, 0x8F}},
};

}  // namespace

const ByteString& RPKIFreeText::getUTF8String(int index, bool* converted) {
    m_bsEncoded.clear();
    const ByteView element = elementAt(index);
    ASN1UTF8String string;
    if (m_nStatus != 0 || !readAs(string, "asnUTF8Str", element, 2)) return m_bsEncoded;

    if (converted) *converted = checkUTF8(string.getValue());
    m_bsEncoded = converted && *converted ? string.getUnicode().view() : string.getValue();
    return m_bsEncoded;
}

bool RPKIFreeText::checkUTF8(ByteView text) {
    while (!text.empty() && text.front() != 0) {
        const auto* form =
            std::ranges::find_if(kCharacterForms, [text](const auto& each) { return each.starts(text); });
        if (form == std::end(kCharacterForms)) return false;
        text = text.from(form->size);
    }
    return true;
}

}  // namespace Halyard
