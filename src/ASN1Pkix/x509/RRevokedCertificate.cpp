#include "ASN1Pkix/x509/RRevokedCertificate.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int RRevokedCertificate::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    m_crlEntryExtensions.clear();
    in.atLeast(2, {.what = "nCount"});
    in.field(m_userCertificate, "m_userCertificate", Tag::Integer, {.tag = 5, .decode = 4});
    in.field(m_revocationDate, "m_revocationDate", {.decode = 7});
    in.optional(kHasCrlEntryExtensions, m_crlEntryExtensions, "m_crlEntryExtensions", Tag::Sequence, {.decode = 9});
    // Nor may entry extensions under another tag, which could be critical, pass for none.
    in.nothingLeft(10);
    return in.result();
}

}  // namespace Halyard
