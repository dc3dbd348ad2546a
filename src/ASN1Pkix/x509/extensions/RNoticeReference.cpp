/*
 * Decodes the two mandatory components, and leaves the notice numbers as a SEQUENCE from which
 * single numbers are read by index.
 */
#include "ASN1Pkix/x509/extensions/RNoticeReference.h"

#include "ASN1/ASN1Integer.h"
#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int RNoticeReference::getNoticeNumber(int index, int& number) {
    enter();
    const ByteView element = m_noticeNumbers.getComponent(index);
    if (m_noticeNumbers.status() != 0) return fail(1, "m_noticeNumbers", m_noticeNumbers);
    ASN1Integer value;
    if (const int step = decodeMember(value, "asnNoticeNumbers", element, Copy::No, 2)) return step;
    // The only write to `number`: after a bad index or a wrong type the caller's value is as it
    // was.
    number = value.getIntValue();
    return 0;
}

int RNoticeReference::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.exactly(2);
    in.field(m_organization, "m_organization", {.decode = 4});
    in.field(m_noticeNumbers, "m_noticeNumbers", Tag::Sequence, {.tag = 7, .decode = 6});
    return in.result();
}

}  // namespace Halyard
