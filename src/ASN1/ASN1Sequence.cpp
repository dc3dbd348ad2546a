#include "ASN1/ASN1Sequence.h"

#include <limits>

#include "Util/ByteBuilder.h"
#include "Util/Format.h"

namespace Halyard {
namespace {

constexpr size_t kUsualComponents = 10;
constexpr int kTagNotRead = std::numeric_limits<int>::min();

}  // namespace

ByteView ASN1Sequence::getComponent(int index) {
    enter();
    m_nStatus = 0;
    if (!contains(index)) failStatus(2, "index", formatText("Component No(%d) <= index(%d) Error", count(), index));
    return (*this)[index];
}

ByteView ASN1Sequence::operator[](int index) const {
    return contains(index) ? getValue().sub(m_components[index].offset, m_components[index].length) : ByteView();
}

void ASN1Sequence::addComponent(ByteView der) {
    const auto offset = static_cast<u32>(m_bsValue.size());
    ByteBuilder::appendAmortised(m_bsValue.own(), der);
    append({offset, static_cast<u32>(der.size()), kTagNotRead});
}

void ASN1Sequence::clear() {
    m_bsValue.clear();
    m_components.clear();
    clearTag();
}

int ASN1Sequence::decode(ByteView der, Copy copy) {
    m_components.clear();
    if (const int step = ASN1Object::decode(der, copy)) return step;
    if (ExtractComponentInfo() != 0)
        return fail(3, m_ucPrimitiveTag == Tag::Set ? "ExtractComponentInfo" : "this", *this);
    return 0;
}

void ASN1Sequence::append(Component component) {
    if (m_components.capacity() == 0) m_components.reserve(kUsualComponents);
    m_components.push_back(component);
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
            const std::optional<size_t> inner = findIndefiniteLengEnd(element.from(size));
            if (!inner) return fail(identifier.mode == TagMode::Explicit ? 4 : 5, "findIndefiniteLengEnd", *this);
            size += *inner + kEndOfContentsSize;
        }

        const int tag = identifier.mode == TagMode::None ? -identifier.number : identifier.number;
        append({static_cast<u32>(offset), static_cast<u32>(size), tag});
        offset += size;
    }
    return 0;
}

}  // namespace Halyard
