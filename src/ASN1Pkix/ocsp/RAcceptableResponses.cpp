#include "ASN1Pkix/ocsp/RAcceptableResponses.h"

#include "ASN1/ASN1ObjectIdentifier.h"

namespace Halyard {

int RAcceptableResponses::add(ByteView oid) {
    ASN1ObjectIdentifier type;
    if (const int step = setOid(type, "oid", oid)) return step;
    return addElement(type, 2, "oid");
}

}  // namespace Halyard
