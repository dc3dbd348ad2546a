#pragma once

#include <vector>

#include "ASN1/ASN1Object.h"

namespace Halyard {

/// SEQUENCE, or SET: a content split into its components, which stay encoded. Nothing is ever sorted.
/// The decoder gives 3 when the content does not split.
class ASN1Sequence : public ASN1Object {
public:
    /// `kind` is Tag::Sequence or Tag::Set.
    explicit ASN1Sequence(Tag kind = Tag::Sequence) : ASN1Object(kind == Tag::Set ? kSetType : kSequenceType) {}

    int count() const { return m_count; }

    /// The complete encoding of a component, valid until the content changes. Status 2 for a bad index.
    ByteView getComponent(int index);
    /// The same without the report: a bad index gives no bytes.
    ByteView operator[](int index) const;

    /// Whether a decoded component is of this universal type, in either form.
    bool componentIs(int index, Tag type) const { return tagOf(index) == -static_cast<int>(type); }
    /// Whether a decoded component carries this tag number, in any class but the universal one.
    bool componentIsTagged(int index, int number) const { return tagOf(index) == number; }

    /// Appends one complete DER element.
    void addComponent(ByteView der);
    /// Drops the components and the tagging.
    void clear();

    /// Walks the components in order, each step from the end of the one before.
    class Iterator {
    public:
        Iterator(const ASN1Sequence& sequence, int index)
            : m_sequence(&sequence), m_index(index), m_element(sequence[index]) {}
        ByteView operator*() const { return m_element; }
        Iterator& operator++() {
            m_element = m_sequence->following(++m_index, m_element);
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_index == other.m_index; }

    private:
        const ASN1Sequence* m_sequence;
        int m_index;
        ByteView m_element;
    };
    Iterator begin() const { return {*this, 0}; }
    Iterator end() const { return {*this, count()}; }

protected:
    int decode(ByteView der, Copy copy) override;

private:
    static constexpr ASN1Type kSequenceType{Tag::Sequence, "ASN1Sequence", "TagType(%d)is not ASN1_TAG_SEQUENCE"};
    static constexpr ASN1Type kSetType{Tag::Set, "ASN1Set", "TagType(%d)is not ASN1_TAG_SET"};

    /// A component appended by addComponent, which is taken as it comes.
    struct Component {
        u32 offset;
        u32 length;
        int tag;  ///< the tag number, negated in the universal class
    };

    bool contains(int index) const { return index >= 0 && index < count(); }
    /// The tag of a component as Component::tag has it.
    int tagOf(int index) const;
    /// The component at `index`, which follows `previous`.
    ByteView following(int index, ByteView previous) const;
    /// The size of the decoded element that starts at `offset` of the content.
    size_t elementSizeAt(size_t offset) const;
    int ExtractComponentInfo();

    // A decoded content keeps the offset of each of its first components, and of each further one while that costs
    // no more than the content (with room for the vector to grow); past that, of every kStride-th one, finding the
    // others from there. Otherwise an input of empty elements would make its index six times its size. Components
    // that were added keep their own bounds in m_added instead.
    static constexpr int kStride = 8;
    void keepEveryStride();
    std::vector<u32> m_strideOffsets;
    int m_stride = 1;
    std::vector<Component> m_added;
    int m_count = 0;
};

}  // namespace Halyard
