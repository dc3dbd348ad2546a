/*
 * Adding is defined here because the header only forward-declares RCertificate.
 */
#include "ASN1Pkix/x509/RPCaPubs.h"

#include "ASN1Pkix/x509/RCertificate.h"

namespace Halyard {

int RPCaPubs::add(RCertificate& certificate) {
    return addElement(certificate);
}

}  // namespace Halyard
