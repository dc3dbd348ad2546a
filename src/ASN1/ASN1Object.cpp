#include "ASN1/ASN1Object.h"

#include <algorithm>
#include <utility>

#include "Util/Format.h"

namespace Halyard {
namespace {

constexpr size_t kMaxIdentifierSize = 4;
constexpr u64 kBeyondAnyInput = u64{1} << 32;
constexpr char kWrongLength[] = "Wrong length.";
constexpr char kNoEndOfContents[] = "Error at finding Indefinitive Length End(0x00 0x00)";
constexpr char kIndefinitePrimitive[] = "A primitive element has an indefinite length.";
constexpr char kNotOneElement[] = "An EXPLICIT tag holds more than one element.";
constexpr char kConstructedPrimitive[] = "A type that is always primitive is encoded constructed.";
constexpr char kBadSegments[] = "A constructed string is not made of primitive segments of its type.";

bool isKnownUniversalTag(int number) {
    return number <= 12 || (number >= 16 && number <= 28) || number == 30;
}

}  // namespace

int ASN1Object::setValue(ByteView content) {
    m_bsValue.assign(content);
    return 0;
}

ByteView ASN1Object::contentOf(ByteView der) {
    ASN1Object element;
    element.m_ucImplicit = true;
    return element.fromASN1Object(der, Copy::No) == 0 ? element.getValue() : ByteView();
}

ByteView ASN1Object::firstElement(ByteView der) {
    ASN1Object reader;
    size_t offset = 0;
    Identifier identifier{};
    Length length{};
    if (!reader.skipHeader(der, offset, identifier, length)) return {};
    if (!length.indefinite) return der.first(offset + length.content);
    const std::optional<size_t> content = reader.findIndefiniteLengEnd(der.from(offset));
    return content ? der.first(offset + *content + kEndOfContentsSize) : ByteView();
}

bool ASN1Object::isOneElement(ByteView der) {
    return !der.empty() && firstElement(der).size() == der.size();
}

std::optional<ASN1Object::DefiniteElement> ASN1Object::definiteElement(ByteView der) {
    if (der.size() < 2 || (der[0] & ber::kTagNumberMask) == ber::kTagNumberMask) return std::nullopt;
    const ByteView afterIdentifier = der.from(1);
    const std::optional<Length> length = Length::read(afterIdentifier);
    if (!length || length->indefinite || !length->fits(afterIdentifier)) return std::nullopt;
    const size_t header = 1 + length->size;
    return DefiniteElement{der[0], der.sub(header, length->content), der.from(header + length->content)};
}

int ASN1Object::decode(ByteView der, Copy copy) {
    m_ucPrimitiveTag = m_type->tag;
    const int step = readElement(der, copy);
    if (m_type->tag == Tag::None) return step;

    const Tag found = std::exchange(m_ucPrimitiveTag, m_type->tag);
    if (step != 0) return fail(1, "ASN1Object::fromASN1Object", *this);
    if (found != m_type->tag) {
        return fail(2, "m_ucPrimitiveTag", formatText(m_type->wrongTagMessage, static_cast<int>(found)));
    }
    // X.690 8.2.1, 8.3.1, 8.4, 8.8.1 and 8.19.1: the contents of these types are never split into segments.
    if (m_ucConstructed && ber::isAlwaysPrimitive(m_type->tag))
        return fail(1, "m_ucConstructed", kConstructedPrimitive);
    // X.690 8.23.6: a character string (a time among them) in the constructed form is segments of OCTET STRING, which
    // are joined here, so that no reader takes their headers for text.
    if (m_ucConstructed && ber::isCharacterString(m_type->tag)) {
        const std::optional<std::vector<ByteView>> segments = segmentsOf(getValue(), ber::identifier(Tag::OctetString));
        if (!segments) {
            m_bsValue.clear();
            return fail(3, "m_ucConstructed", kBadSegments);
        }
        ByteString joined;
        for (const ByteView segment : *segments) joined += segment;
        takeJoined(std::move(joined));
    }
    return 0;
}

std::optional<std::vector<ByteView>> ASN1Object::segmentsOf(ByteView content, u8 segmentIdentifier) {
    std::vector<ByteView> segments;
    while (!content.empty()) {
        if (content.front() != segmentIdentifier) return std::nullopt;
        const ByteView rest = content.from(1);
        const std::optional<Length> length = Length::read(rest);
        if (!length || length->indefinite || !length->fits(rest)) return std::nullopt;
        segments.push_back(rest.sub(length->size, length->content));
        content = rest.from(length->size + length->content);
    }
    return segments;
}

void ASN1Object::takeJoined(ByteString joined) {
    m_bsValue.assign(std::move(joined));
    m_ucConstructed = false;
    if (m_ucTaggedType == TagMode::Implicit) m_ucClass &= ber::kClassMask;
}

int ASN1Object::encode(DerBuilder& der) {
    if (m_ucPrimitiveTag == Tag::None) return fail(1, "m_ucTaggedType", "ASN1 Format Error");
    if (m_ucTaggedType != TagMode::None && m_nOptionTagNo < 0) return fail(2, "m_nOptionTagNo", "ASN1 Format Error");
    const DerBuilder::Mark start = der.mark();
    der.add(getValue());
    wrapContent(der, start, m_ucPrimitiveTag, m_ucConstructed);
    return 0;
}

int ASN1Object::readElement(ByteView der, Copy copy) {
    constexpr LengthSteps kWrapperSteps{
        .missing = 5, .longFormOverrun = 5, .shortFormOverrun = 7, .noEnd = 5, .indefinitePrimitive = 5};
    constexpr LengthSteps kElementSteps{
        .missing = 7, .longFormOverrun = 9, .shortFormOverrun = 12, .noEnd = 10, .indefinitePrimitive = 13};
    constexpr int kNotOneElementStep = 11;

    if (der.size() < 2) return fail(1, "nRemainLen", ber::kLengthError);
    Identifier identifier{};
    if (const int step = readIdentifier(der, {.refused = 2, .highTag = 3}, identifier)) return step;
    const bool tagged = identifier.mode != TagMode::None;
    setTagging(identifier.mode, identifier.classBits, tagged ? identifier.number : kNoTagNumber);
    m_ucConstructed = false;

    // X.690 8.14.2: an EXPLICIT tag's content is the complete encoding of exactly one element, so nothing may follow
    // it there; a second element would otherwise go unread. An untyped object, which only learns what the tag is,
    // cannot know whether it is EXPLICIT at all (it may stand for an IMPLICIT SEQUENCE), so it reads on as it always
    // has.
    const bool wrapped = identifier.mode == TagMode::Explicit && m_type->tag != Tag::None;
    if (identifier.mode == TagMode::Explicit) {
        size_t wrapperEnd = 0;
        if (const int step = readContent(der.from(identifier.size), kWrapperSteps, true, der, wrapperEnd)) return step;
        if (!der.empty() && !checkASN1Member(der.front(), identifier)) return fail(8, "checkASN1Member", *this);
        // A wrapper that is empty, or holds another tagged element, is its own value: so reads a member whose field
        // does not say whether its tag is IMPLICIT or EXPLICIT, such as [1] IMPLICIT GeneralNames.
        if (identifier.mode != TagMode::None) {
            m_bsValue.assign(der, copy);
            return 0;
        }
    }

    if (identifier.mode == TagMode::None) m_ucPrimitiveTag = static_cast<Tag>(identifier.number);
    m_ucConstructed = (identifier.classBits & ber::kConstructed) != 0;
    ByteView content;
    size_t end = 0;
    if (const int step = readContent(der.from(identifier.size), kElementSteps, m_ucConstructed, content, end))
        return step;
    if (wrapped && identifier.size + end != der.size()) {
        return fail(kNotOneElementStep, "Value Length", kNotOneElement);
    }
    m_bsValue.assign(content, copy);
    return 0;
}

/// `input` starts at the length octets; `end` is set to where the element ends in it.
int ASN1Object::readContent(ByteView input, const LengthSteps& steps, bool constructed, ByteView& content,
                            size_t& end) {
    if (input.empty()) return fail(steps.missing, "nRemainLen", kWrongLength);
    const std::optional<Length> length = Length::read(input);
    if (!length) return fail(4, "pRemainLen", kWrongLength);
    if (!length->fits(input)) {
        return fail(length->size > 1 ? steps.longFormOverrun : steps.shortFormOverrun, "nValueLen", ber::kLengthError);
    }
    // X.690 8.1.3.2 a: only a constructed element may end with end-of-contents octets.
    if (length->indefinite && !constructed)
        return fail(steps.indefinitePrimitive, "Value Length", kIndefinitePrimitive);

    const ByteView rest = input.from(length->size);
    const std::optional<size_t> size = length->indefinite ? findIndefiniteLengEnd(rest) : length->content;
    if (!size) return fail(steps.noEnd, "Value Length", *this);
    content = rest.first(*size);
    end = length->size + *size + (length->indefinite ? kEndOfContentsSize : 0);
    return 0;
}

std::optional<ASN1Object::Length> ASN1Object::Length::read(ByteView input) {
    if (input.empty()) return std::nullopt;
    const u8 first = input.front();
    if (first < ber::kIndefiniteLength) return Length{.size = 1, .content = first};
    if (first == ber::kIndefiniteLength) return Length{.size = 1, .indefinite = true};

    const size_t octets = first - ber::kIndefiniteLength;
    if (octets >= input.size()) return std::nullopt;
    u64 content = 0;
    for (const u8 octet : input.sub(1, octets)) content = std::min(content << 8 | octet, kBeyondAnyInput);
    return Length{.size = 1 + octets, .content = content};
}

int ASN1Object::readIdentifier(ByteView element, const IdentifierSteps& steps, Identifier& identifier) {
    if (!checkASN1Member(element.front(), identifier)) return fail(steps.refused, "checkASN1Member", *this);
    if (identifier.announcesHighTag() && !GetHighTag(element, identifier))
        return fail(steps.highTag, "GetHighTag", *this);
    return 0;
}

bool ASN1Object::checkASN1Member(u8 octet, Identifier& identifier) {
    enter();
    identifier = {.mode = TagMode::None,
                  .classBits = static_cast<u8>(octet & ~ber::kTagNumberMask),
                  .number = octet & ber::kTagNumberMask,
                  .size = 1};
    if ((octet & ber::kClassMask) != 0) {
        identifier.mode = (octet & ber::kConstructed) != 0 && !m_ucImplicit ? TagMode::Explicit : TagMode::Implicit;
    } else if (!isKnownUniversalTag(identifier.number)) {
        fail(1, "tag", formatText("Tag(%d) is not  ASN1 Member", identifier.number));
        return false;
    }
    return true;
}

bool ASN1Object::GetHighTag(ByteView element, Identifier& identifier) {
    enter();
    identifier.number = 0;
    while (identifier.size < std::min(element.size(), kMaxIdentifierSize)) {
        const u8 digit = element[identifier.size++];
        identifier.number = identifier.number << 7 | (digit & ~ber::kMoreDigits);
        if ((digit & ber::kMoreDigits) == 0) return true;
    }
    if (identifier.size == kMaxIdentifierSize) {
        fail(0, "nTagValue", "Too Long(>4)");
    } else {
        fail(0, "nRemainLen", "Length error.");
    }
    return false;
}

// Nested indefinite lengths are counted, not recursed into: the input decides how deep they go.
std::optional<size_t> ASN1Object::findIndefiniteLengEnd(ByteView input) {
    enter();
    size_t depth = 0;
    int nestedCode = 0;
    for (size_t offset = 0;;) {
        if (offset + 1 < input.size() && input[offset] == 0 && input[offset + 1] == 0) {
            if (depth == 0) return offset;
            --depth;
            offset += kEndOfContentsSize;
            continue;
        }
        Identifier identifier{};
        Length length{};
        if (!skipHeader(input, offset, identifier, length)) {
            if (depth > 0) fail(nestedCode, "Value Length", *this);
            return std::nullopt;
        }
        if (length.indefinite && depth++ == 0) nestedCode = identifier.mode == TagMode::Explicit ? 3 : 4;
        offset += length.content;
    }
}

/// Moves `offset` to the content of the element that starts there, provided a definite content lies within `input`.
bool ASN1Object::skipHeader(ByteView input, size_t& offset, Identifier& identifier, Length& length) {
    const auto refuse = [this](int code, const char* what, Cause cause, Site site = {}) {
        fail(code, what, cause, site);
        return false;
    };
    const ByteView element = input.from(offset);
    if (element.size() < 2) return refuse(5, "Value Length", kNoEndOfContents);
    if (readIdentifier(element, {.refused = 1, .highTag = 2}, identifier) != 0) return false;

    const ByteView rest = element.from(identifier.size);
    const std::optional<Length> read = Length::read(rest);
    if (!read || !read->fits(rest)) return refuse(5, "Value Length", kNoEndOfContents);
    if (read->indefinite && (identifier.classBits & ber::kConstructed) == 0) {
        return refuse(5, "Value Length", kIndefinitePrimitive);
    }
    length = *read;
    offset += identifier.size + length.size;
    return true;
}

}  // namespace Halyard
