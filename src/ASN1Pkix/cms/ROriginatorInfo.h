/*
 * Holds two optional collections, each with its own presence bit.
 */
#pragma once

#include "ASN1Pkix/cms/RCertificateRevocationLists.h"
#include "ASN1Pkix/cms/RCertificateSet.h"

namespace Halyard {

/// OriginatorInfo ::= SEQUENCE {                                     (RFC 5652, 6.1)
///     certs  [0] IMPLICIT CertificateSet OPTIONAL,
///     crls   [1] IMPLICIT CertificateRevocationLists OPTIONAL }
class ROriginatorInfo : public SETCodeBase {
public:
    // Separate bits, so that either, both (0x03) or neither can be present.
    static constexpr unsigned kHasCerts = 0x01;
    static constexpr unsigned kHasCrls = 0x02;

    ROriginatorInfo() : SETCodeBase("ROriginatorInfo") {}

    // Filling this member directly does not set kHasCerts; the encoder goes by the bit. The same
    // holds for m_crls and kHasCrls.
    RCertificateSet m_certs;
    RCertificateRevocationLists m_crls;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
