#pragma once

#include "ASN1/ASN1Integer.h"
#include "ASN1/ASN1OctetString.h"
#include "ASN1Pkix/name/RIssuerAndSerialNumber.h"
#include "ASN1Pkix/x509/RAlgorithmIdentifier.h"

namespace Halyard {

/// A virtual identifier and its random number, encrypted to the certificate authority.
///
/// EncryptedVID ::= SEQUENCE {
///     version       INTEGER OPTIONAL,
///     vidHashAlg    [1] EXPLICIT AlgorithmIdentifier OPTIONAL,
///     vidEncAlg     [2] EXPLICIT AlgorithmIdentifier,
///     certID        [3] EXPLICIT IssuerAndSerialNumber,
///     encryptedVID  [4] EXPLICIT OCTET STRING }
class REncryptedVID : public SETCodeBase {
public:
    static constexpr unsigned kHasVersion = 0x01;
    static constexpr unsigned kHasVidHashAlg = 0x02;

    REncryptedVID() : SETCodeBase("REncryptedVID") { m_encryptedVID.setExplicitTag(4); }

    int setVidHashAlg(RAlgorithmIdentifier& algorithm);
    int setVidEncAlg(RAlgorithmIdentifier& algorithm);
    int setCertID(RIssuerAndSerialNumber& recipient);

    ASN1Integer m_version;
    RAlgorithmIdentifier m_vidHashAlg;
    RAlgorithmIdentifier m_vidEncAlg;
    RIssuerAndSerialNumber m_certID;
    ASN1OctetString m_encryptedVID;

private:
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
