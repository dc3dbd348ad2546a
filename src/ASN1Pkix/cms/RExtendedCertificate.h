#pragma once

#include "ASN1/ASN1BitString.h"
#include "ASN1Pkix/cms/RExtendedCertificateInfo.h"
#include "ASN1Pkix/x509/RAlgorithmIdentifier.h"

namespace Halyard {

/// ExtendedCertificate ::= SEQUENCE {                                (PKCS#6, 6)
///     extendedCertificateInfo  ExtendedCertificateInfo,
///     signatureAlgorithm       AlgorithmIdentifier,
///     signature                BIT STRING }
///
/// The decoder always copies.
class RExtendedCertificate : public SETCodeBase {
public:
    RExtendedCertificate() : SETCodeBase("RExtendedCertificate") {}

    RExtendedCertificateInfo m_extendedCertificateInfo;
    RAlgorithmIdentifier m_signatureAlgorithm;
    ASN1BitString m_signature;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
