#pragma once

#include "ASN1/ASN1OctetString.h"
#include "ASN1Pkix/name/RIssuerAndSerialNumber.h"

namespace Halyard {

/// SignerIdentifier ::= CHOICE {                                     (RFC 5652, 5.3)
///     issuerAndSerialNumber  IssuerAndSerialNumber,
///     subjectKeyIdentifier   [0] IMPLICIT OCTET STRING }
///
/// An EXPLICIT [0] is read as well, and written back as it came.
class RSignerIdentifier : public SETCodeBase {
public:
    static constexpr unsigned kIssuerAndSerialNumber = 1;
    static constexpr unsigned kSubjectKeyIdentifier = 2;

    RSignerIdentifier() : SETCodeBase("RSignerIdentifier") {}

    int setIssuerAndSerialNumber(RIssuerAndSerialNumber& signer);
    void setSubjectKeyIdentifier(ByteView keyIdentifier);

    RIssuerAndSerialNumber m_issuerAndSerialNumber;
    ASN1OctetString m_subjectKeyIdentifier;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
