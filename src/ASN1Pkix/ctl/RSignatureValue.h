#pragma once

#include "ASN1/ASN1OctetString.h"
#include "ASN1/ASN1Sequence.h"
#include "ASN1Pkix/name/RIssuerAndSerialNumber.h"
#include "ASN1Pkix/x509/RAlgorithmIdentifier.h"

namespace Halyard {

/// The signed list of the files that a token's driver installs.
///
/// SignatureValue ::= SEQUENCE {
///     toBeSigned             SEQUENCE OF SignatureToken,
///     signatureAlgorithm     AlgorithmIdentifier,
///     signerAndSerialNumber  IssuerAndSerialNumber,
///     signature              OCTET STRING }
class RSignatureValue : public SETCodeBase {
public:
    RSignatureValue() : SETCodeBase("RSignatureValue") {}

    /// The DER of one entry; status 1 for a bad index.
    ByteView getSignatureToken(int index) { return componentOf(m_toBeSigned, "m_toBeSigned", index); }

    ASN1Sequence m_toBeSigned;
    RAlgorithmIdentifier m_signatureAlgorithm;
    RIssuerAndSerialNumber m_signerAndSerialNumber;
    ASN1OctetString m_signature;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
