/*
 * Collects certificates of either form into one SET OF.
 */
#pragma once

#include "ASN1Pkix/SetOf.h"
#include "ASN1Pkix/cms/RExtendedCertificateOrCertificate.h"

namespace Halyard {

/// ExtendedCertificatesAndCertificates ::=                           (RFC 2315, 6.6)
///     SET OF ExtendedCertificateOrCertificate
class RExtendedCertificatesAndCertificates : public SetOf {
public:
    RExtendedCertificatesAndCertificates() : SetOf("RExtendedCertificatesAndCertificates") {}

    // Choose the element's alternative first: with neither chosen, its own encode fails with code
    // 3.
    int add(RExtendedCertificateOrCertificate& certificate) { return addElement(certificate); }
};

}  // namespace Halyard
