/*
 * Looks up one key purpose by its index and keeps its text in a member.
 */
#include "ASN1Pkix/x509/extensions/RExtKeyUsageSyntax.h"

#include "ASN1/ASN1ObjectIdentifier.h"

namespace Halyard {

const ByteString& RExtKeyUsageSyntax::getOid(int index) {
    // Cleared first, so a bad index does not return the previous text.
    m_bsEncoded.clear();
    const ByteView element = get(index);
    enter();
    ASN1ObjectIdentifier oid;
    if (status() != 0) {
        failStatus(1, label(), elements());
    } else if (readAs(oid, "oid", element, 2)) {
        m_bsEncoded = oidOf(oid, "oid", 3);
    }
    return m_bsEncoded;
}

}  // namespace Halyard
