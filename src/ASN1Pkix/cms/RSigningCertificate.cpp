/*
 * Converts the signing-certificate attribute value between DER and its two lists. Both lists are
 * held as plain sequences, so decode checks only that each is a SEQUENCE and leaves the type of
 * its entries to whoever reads them.
 */
#include "ASN1Pkix/cms/RSigningCertificate.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RSigningCertificate::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(1, {.message = "At least 1 components are required."});
    in.field(m_essCertID, "m_essCertID", Tag::Sequence,
             {.tag = 5, .decode = 4, .message = "certs component is not ASN1_TAG_SEQUENCE."});
    in.optional(kHasPolicyInfo, m_policyInfo, "m_policyInfo", Tag::Sequence, {.decode = 7});
    return in.result();
}

int RSigningCertificate::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_essCertID, "m_essCertID", 1);
    // Goes by the presence bit: policies put into m_policyInfo without kHasPolicyInfo are not
    // announced to the writer.
    out.optional(kHasPolicyInfo, m_policyInfo, "m_policyInfo", 2);
    return out.finish();
}

}  // namespace Halyard
