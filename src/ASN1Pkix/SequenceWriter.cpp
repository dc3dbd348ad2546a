#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

void SequenceWriter::field(ASN1Value& member, const char* name, int step, Site site) {
    if (m_result == 0) m_result = m_record.encodeMember(member, name, m_der, step, site);
}

void SequenceWriter::optional(unsigned presenceBit, ASN1Value& member, const char* name, int step, Site site) {
    if (m_record.has(presenceBit)) field(member, name, step, site);
}

void SequenceWriter::wrapped(int n, ASN1Value& member, const char* name, int step, Site site) {
    const DerBuilder::Mark start = m_der.mark();
    field(member, name, step, site);
    closeWrapper(start, n);
}

void SequenceWriter::wrapped(int n, ByteView element) {
    const DerBuilder::Mark start = m_der.mark();
    raw(element);
    closeWrapper(start, n);
}

int SequenceWriter::finish() {
    m_record.wrapContent(m_der, m_start, Tag::Sequence);
    return m_result;
}

void SequenceWriter::closeWrapper(DerBuilder::Mark start, int n) {
    m_der.wrap(start, ber::kContextClass | ber::kConstructed, static_cast<u32>(n));
}

}  // namespace Halyard
