/*
 * Moves the p, q and g of a DSA-style key between the record's members and the separate SEQUENCE
 * that an AlgorithmIdentifier carries. getParam builds that SEQUENCE, and readParam takes one
 * apart without disturbing the rest of the record.
 */
#include "ASN1Pkix/keys/DsaKeyRecord.h"

#include "ASN1/ASN1Sequence.h"

namespace Halyard {

const ByteString& DsaKeyRecord::getParam() {
    ASN1Sequence parameters;
    for (ASN1Integer* number : {&m_p, &m_q, &m_g}) parameters.addComponent(number->takeASN1Object());
    m_bsEncoded = derOf(parameters, "asnSeq");
    return m_bsEncoded;
}

// A SequenceReader would take the parameters for the whole record, and reset its presence bits and tagging.
int DsaKeyRecord::readParam(ByteView der, Site site) {
    enter(site.function);
    ASN1Sequence parameters;
    // The container lives only for this call and need not copy der; the numbers below are copied
    // because they outlive it.
    if (const int step = decodeMember(parameters, "asnSeq", der, Copy::No, 1, site)) return step;

    const struct {
        ASN1Integer& member;
        const char* name;
        int tag;
        int decode;
        const char* message;
    } fields[] = {
        {m_p, "m_p", 5, 4, "p component is not ASN1_TAG_INTEGER."},
        {m_q, "m_q", 8, 7, "q component is not ASN1_TAG_INTEGER."},
        {m_g, "m_g", 11, 10, "g component is not ASN1_TAG_INTEGER."},
    };
    for (int index = 0; const auto& field : fields) {
        // Earlier numbers are already stored when a later one fails. If q is not an INTEGER, for
        // example, the result is 8 and m_p holds the new p.
        if (!parameters.componentIs(index, Tag::Integer)) return fail(field.tag, "asnSeq", field.message, site);
        const ByteView number = parameters[index++];
        if (const int step = decodeMember(field.member, field.name, number, Copy::Yes, field.decode, site)) return step;
    }
    return 0;
}

}  // namespace Halyard
