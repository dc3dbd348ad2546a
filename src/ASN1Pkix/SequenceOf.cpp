/*
 * Encodes and decodes a list as a whole, handing the tagging to the inner sequence and back,
 * without looking into the elements.
 */
#include "ASN1Pkix/SequenceOf.h"

namespace Halyard {

ByteView SequenceOf::get(int index) {
    return elementAt(index, 2);
}

int SequenceOf::decode(ByteView der, Copy copy) {
    // Must precede the decoding, which depends on whether the tag is replaced.
    m_elements.m_ucImplicit = m_ucImplicit;
    if (m_elements.fromASN1Object(der, copy) != 0) {
        m_elements.clear();
        return fail(1, label(), m_elements);
    }
    copyTagging(m_elements);
    return 0;
}

int SequenceOf::encode(DerBuilder& der) {
    m_elements.copyTagging(*this);
    return encodeMember(m_elements, label(), der, 1);
}

int SequenceOf::addElement(ASN1Value& element, int step, const char* what, Site site) {
    return appendTo(m_elements, element, step, what, site);
}

}  // namespace Halyard
