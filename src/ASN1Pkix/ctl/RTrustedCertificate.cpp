/*
 * Decodes one trusted subject: a certificate's hash, optionally followed by attributes. The
 * certificate itself is not part of the record.
 */
#include "ASN1Pkix/ctl/RTrustedCertificate.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int RTrustedCertificate::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    in.atLeast(1, {.what = "nCount"});
    in.field(m_trustedCertificateHash, "m_trustedCertificateHash", Tag::OctetString,
             {.tag = 5, .decode = 4, .message = "hashOfCert component is not ASN1_TAG_OCTETSTRING."});
    // Test kHasAttributes before using the member, because a lone hash is a complete record.
    in.optional(kHasAttributes, m_trustedCertificateAttributes, "m_trustedCertificateAttributes", Tag::Sequence,
                {.decode = 7});
    return in.result();
}

}  // namespace Halyard
