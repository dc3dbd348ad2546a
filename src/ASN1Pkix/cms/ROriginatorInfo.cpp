/*
 * Reads and writes the certificates and revocation lists that a sender may attach.
 */
#include "ASN1Pkix/cms/ROriginatorInfo.h"

#include "ASN1Pkix/SequenceReader.h"
#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int ROriginatorInfo::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    // Both fields are optional, so no minimum count is set and an empty SEQUENCE is accepted. Tags
    // [0] and [1] tell them apart.
    in.optional(kHasCerts, m_certs, "m_certs", implicitTag(0), {.decode = 3});
    in.optional(kHasCrls, m_crls, "m_crls", implicitTag(1), {.decode = 5});
    return in.result();
}

int ROriginatorInfo::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.optional(kHasCerts, m_certs, "m_certs", 1);
    out.optional(kHasCrls, m_crls, "m_crls", 2);
    return out.finish();
}

}  // namespace Halyard
