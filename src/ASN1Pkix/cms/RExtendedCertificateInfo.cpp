/*
 * Maps a version, a certificate and its attributes to and from one SEQUENCE, in that fixed order.
 */
#include "ASN1Pkix/cms/RExtendedCertificateInfo.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RExtendedCertificateInfo::decode(ByteView der, Copy) {
    // Copy::Yes replaces the caller's choice, so the decoded fields need not lean on der staying
    // alive.
    SequenceReader in(*this, der, Copy::Yes);
    in.exactly(3);
    in.field(m_version, "m_version", Tag::Integer, {.tag = 5, .decode = 4});
    in.field(m_certificate, "m_certificate", Tag::Sequence, {.tag = 8, .decode = 7});
    // Mandatory here, so it is matched by the plain SET tag.
    in.field(m_attributes, "m_attributes", Tag::Set, {.tag = 11, .decode = 10});
    return in.result();
}

int RExtendedCertificateInfo::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_version, "m_version", 1);
    out.field(m_certificate, "m_certificate", 2);
    out.field(m_attributes, "m_attributes", 3);
    return out.finish();
}

}  // namespace Halyard
