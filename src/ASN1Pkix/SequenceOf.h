#pragma once

#include "ASN1/ASN1Sequence.h"
#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// The base of a SEQUENCE OF record. The elements stay encoded, in the order received or added; whoever needs one
/// decodes it: `for (const ByteView element : list)`.
class SequenceOf : public SETCodeBase {
public:
    int count() const { return m_elements.count(); }
    /// The complete encoding of an element, valid until the list changes. Status 2 for a bad index.
    ByteView get(int index);
    /// The same without the report: a bad index gives no bytes.
    ByteView operator[](int index) const { return m_elements[index]; }
    ASN1Sequence::Iterator begin() const { return m_elements.begin(); }
    ASN1Sequence::Iterator end() const { return m_elements.end(); }
    /// The elements with their tags, and the content that they make up.
    const ASN1Sequence& elements() const { return m_elements; }

    /// Appends one complete DER element, unchecked.
    void addEncoded(ByteView der) { m_elements.addComponent(der); }
    void clear() { m_elements.clear(); }

protected:
    explicit SequenceOf(const char* className, Tag kind = Tag::Sequence) : SETCodeBase(className), m_elements(kind) {}

    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;

    /// The body of an `add`: appends the element's DER, or fails at `step` when it does not encode.
    int addElement(ASN1Value& element, int step = 1, const char* what = "data", Site site = {});
    /// The start of a getter: the element at `index`, or `step` as the status.
    ByteView elementAt(int index, int step = 1, Site site = {}) {
        return componentOf(m_elements, label(), index, step, site);
    }

    /// How error frames name the elements.
    const char* label() const { return m_elements.m_ucPrimitiveTag == Tag::Set ? "m_set" : "m_sequence"; }

private:
    ASN1Sequence m_elements;
};

}  // namespace Halyard
