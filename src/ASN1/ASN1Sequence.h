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

    int count() const { return static_cast<int>(m_components.size()); }

    /// The complete encoding of a component, valid until the content changes. Status 2 for a bad index.
    ByteView getComponent(int index);
    /// The same without the report: a bad index gives no bytes.
    ByteView operator[](int index) const;

    /// Whether a decoded component is of this universal type, in either form.
    bool componentIs(int index, Tag type) const { return hasTag(index, -static_cast<int>(type)); }
    /// Whether a decoded component carries this tag number, in any class but the universal one.
    bool componentIsTagged(int index, int number) const { return hasTag(index, number); }

    /// Appends one complete DER element.
    void addComponent(ByteView der);
    /// Drops the components and the tagging.
    void clear();

    class Iterator {
    public:
        Iterator(const ASN1Sequence& sequence, int index) : m_sequence(&sequence), m_index(index) {}
        ByteView operator*() const { return (*m_sequence)[m_index]; }
        Iterator& operator++() {
            ++m_index;
            return *this;
        }
        bool operator==(const Iterator&) const = default;

    private:
        const ASN1Sequence* m_sequence;
        int m_index;
    };
    Iterator begin() const { return {*this, 0}; }
    Iterator end() const { return {*this, count()}; }

protected:
    int decode(ByteView der, Copy copy) override;

private:
    static constexpr ASN1Type kSequenceType{Tag::Sequence, "ASN1Sequence", "TagType(%d)is not ASN1_TAG_SEQUENCE"};
    static constexpr ASN1Type kSetType{Tag::Set, "ASN1Set", "TagType(%d)is not ASN1_TAG_SET"};

    struct Component {
        u32 offset;
        u32 length;
        int tag;  ///< the tag number, negated in the universal class
    };

    bool contains(int index) const { return index >= 0 && index < count(); }
    bool hasTag(int index, int tag) const { return contains(index) && m_components[index].tag == tag; }
    void append(Component component);
    int ExtractComponentInfo();

    std::vector<Component> m_components;
};

}  // namespace Halyard
