/*
 * Looks up one usage OID of a trust list by its index, decoding the element on each call.
 */
#include "ASN1Pkix/ctl/RSubjectUsage.h"

#include "ASN1/ASN1ObjectIdentifier.h"

namespace Halyard {

const ByteString& RSubjectUsage::getOid(int index) {
    // Cleared first so that a failure returns an empty string, not the previous OID.
    m_bsEncoded.clear();
    const ByteView element = elementAt(index);
    ASN1ObjectIdentifier usage;
    if (m_nStatus == 0 && readAs(usage, "oid", element, 2)) m_bsEncoded = oidOf(usage, "oid", 3);
    return m_bsEncoded;
}

}  // namespace Halyard
