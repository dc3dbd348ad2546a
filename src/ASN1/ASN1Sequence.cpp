#include "ASN1/ASN1Sequence.h"

#include <limits>

#include "Util/ByteBuilder.h"
#include "Util/Format.h"

namespace Halyard {
namespace {

constexpr size_t kUsualComponents = 10;
constexpr int kTagNotRead = std::numeric_limits<int>::min();

/// The tag number of a well-formed element, negated in the universal class.
int tagOfElement(ByteView element) {
    if (element.empty()) return kTagNotRead;
    const u8 leading = element.front();
    int number = leading & ber::kTagNumberMask;
    if ((leading & ber::kClassMask) == 0) return -number;
    if (number != ber::kTagNumberMask) return number;
    number = 0;
    for (const u8 digit : element.from(1)) {
        number = number << 7 | (digit & ~ber::kMoreDigits);
        if ((digit & ber::kMoreDigits) == 0) break;
    }
    return number;
}

}  // namespace

ByteView ASN1Sequence::getComponent(int index) {
    enter();
    m_nStatus = 0;
    if (!contains(index)) failStatus(2, "index", formatText("Component No(%d) <= index(%d) Error", count(), index));
    return (*this)[index];
}

ByteView ASN1Sequence::operator[](int index) const {
    if (!contains(index)) return {};
    if (!m_added.empty()) return getValue().sub(m_added[index].offset, m_added[index].length);
    if (m_stride == 1) {
        const size_t end = index + 1 < count() ? m_strideOffsets[index + 1] : getValue().size();
        return getValue().sub(m_strideOffsets[index], end - m_strideOffsets[index]);
    }
    size_t offset = m_strideOffsets[index / m_stride];
    for (int skipped = index % m_stride; skipped > 0; --skipped) offset += elementSizeAt(offset);
    return getValue().sub(offset, elementSizeAt(offset));
}

ByteView ASN1Sequence::following(int index, ByteView previous) const {
    if (!contains(index)) return {};
    if (!m_added.empty() || m_stride == 1) return (*this)[index];
    const auto offset = static_cast<size_t>(previous.data() + previous.size() - getValue().data());
    return getValue().sub(offset, elementSizeAt(offset));
}

size_t ASN1Sequence::elementSizeAt(size_t offset) const {
    const ByteView element = getValue().from(offset);
    if (const std::optional<DefiniteElement> plain = definiteElement(element)) {
        return element.size() - plain->rest.size();
    }
    return firstElement(element).size();
}

int ASN1Sequence::tagOf(int index) const {
    if (!contains(index)) return kTagNotRead;
    if (!m_added.empty()) return m_added[index].tag;
    return tagOfElement((*this)[index]);
}

void ASN1Sequence::addComponent(ByteView der) {
    if (m_added.size() != static_cast<size_t>(m_count)) {
        // A decoded content takes the bounds of its components along before it grows.
        std::vector<Component> bounds;
        bounds.reserve(static_cast<size_t>(m_count) + 1);
        for (const ByteView element : *this) {
            bounds.push_back({static_cast<u32>(element.data() - getValue().data()), static_cast<u32>(element.size()),
                              tagOfElement(element)});
        }
        m_added = std::move(bounds);
        m_strideOffsets.clear();
        m_stride = 1;
    }
    if (m_added.capacity() == 0) m_added.reserve(kUsualComponents);
    const auto offset = static_cast<u32>(m_bsValue.size());
    ByteBuilder::appendAmortised(m_bsValue.own(), der);
    m_added.push_back({offset, static_cast<u32>(der.size()), kTagNotRead});
    ++m_count;
}

void ASN1Sequence::clear() {
    m_bsValue.clear();
    m_strideOffsets.clear();
    m_added.clear();
    m_count = 0;
    m_stride = 1;
    clearTag();
}

int ASN1Sequence::decode(ByteView der, Copy copy) {
    m_strideOffsets.clear();
    m_added.clear();
    m_count = 0;
    m_stride = 1;
    if (const int step = ASN1Object::decode(der, copy)) return step;
    if (ExtractComponentInfo() != 0)
        return fail(3, m_ucPrimitiveTag == Tag::Set ? "ExtractComponentInfo" : "this", *this);
    return 0;
}

int ASN1Sequence::ExtractComponentInfo() {
    enter();
    const ByteView content = getValue();
    for (size_t offset = 0; offset < content.size();) {
        const ByteView element = content.from(offset);
        Identifier identifier{};
        if (const int step = readIdentifier(element, {.refused = 1, .highTag = 3}, identifier)) return step;

        const ByteView rest = element.from(identifier.size);
        const std::optional<Length> length = Length::read(rest);
        if (!length || !length->fits(rest)) return fail(5, "nValueLen", ber::kLengthError);
        size_t size = identifier.size + length->size + length->content;
        if (length->indefinite) {
            // X.690 8.1.3.2 a: only a constructed element may end with end-of-contents octets.
            if ((identifier.classBits & ber::kConstructed) == 0) {
                return fail(5, "nValueLen", "A primitive element has an indefinite length.");
            }
            const std::optional<size_t> inner = findIndefiniteLengEnd(element.from(size));
            if (!inner) return fail(identifier.mode == TagMode::Explicit ? 4 : 5, "findIndefiniteLengEnd", *this);
            size += *inner + kEndOfContentsSize;
        }

        if (m_strideOffsets.capacity() == 0) m_strideOffsets.reserve(kUsualComponents);
        if (m_count % m_stride == 0) m_strideOffsets.push_back(static_cast<u32>(offset));
        ++m_count;
        offset += size;
        if (m_stride == 1 && m_strideOffsets.size() > kUsualComponents &&
            2 * sizeof(u32) * m_strideOffsets.size() > content.size())
            keepEveryStride();
    }
    return 0;
}

void ASN1Sequence::keepEveryStride() {
    size_t kept = 0;
    for (size_t index = 0; index < m_strideOffsets.size(); index += kStride)
        m_strideOffsets[kept++] = m_strideOffsets[index];
    m_strideOffsets.resize(kept);
    m_stride = kStride;
}

}  // namespace Halyard
