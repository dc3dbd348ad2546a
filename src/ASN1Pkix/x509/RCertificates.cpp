/*
 * Reads a user certificate and the certification path after it, both required.
 */
#include "ASN1Pkix/x509/RCertificates.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int RCertificates::decode(ByteView der, Copy) {
    // The caller's copy mode is ignored, so even after Copy::No the members do not depend on der.
    SequenceReader in(*this, der, Copy::Yes);
    in.exactly(2);
    in.field(m_userCertificate, "m_userCertificate", Tag::Sequence,
             {.tag = 5, .decode = 4, .message = "userCertificate component is not ASN1_TAG_SEQUENCE"});
    in.field(m_certificationPath, "m_certificationPath", Tag::Sequence,
             {.tag = 8, .decode = 7, .message = "certificationPath component is not ASN1_TAG_SEQUENCE"});
    return in.result();
}

}  // namespace Halyard
