/*
 * Reads an identifier and a qualifier of any type.
 */
#include "ASN1Pkix/x509/extensions/RPolicyQualifierInfo.h"

#include "ASN1Pkix/SequenceReader.h"

namespace Halyard {

int RPolicyQualifierInfo::decode(ByteView der, Copy copy) {
    SequenceReader in(*this, der, copy);
    // Reset because the field may be skipped below, which would keep an old identifier.
    m_policyQualifierId.setValue({});
    in.exactly(2);
    if (in.nextHas(Tag::Oid)) in.field(m_policyQualifierId, "m_policyQualifierId", {.decode = 4});
    in.field(m_qualifier, "m_qualifier", {});
    return in.result();
}

}  // namespace Halyard
