/*
 * Collects the certificates of a message into one set, each added through a choice record that
 * settles its tag.
 */
#pragma once

#include "ASN1Pkix/SetOf.h"
#include "ASN1Pkix/cms/RCertificateChoices.h"

namespace Halyard {

/// CertificateSet ::= SET OF CertificateChoices                      (RFC 5652, 10.2.3)
class RCertificateSet : public SetOf {
public:
    RCertificateSet() : SetOf("RCertificateSet") {}

    int add(RCertificateChoices& certificate) { return addElement(certificate); }
};

}  // namespace Halyard
