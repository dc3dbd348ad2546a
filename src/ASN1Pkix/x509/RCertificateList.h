#pragma once

#include "ASN1/ASN1BitString.h"
#include "ASN1Pkix/x509/RTBSCertList.h"

namespace Halyard {

/// CertificateList ::= SEQUENCE {                                    (RFC 5280, 5.1)
///     tbsCertList         TBSCertList,
///     signatureAlgorithm  AlgorithmIdentifier,
///     signatureValue      BIT STRING }
///
/// Decoded with Copy::No, a CRL costs the same whatever the length of its revoked list.
class RCertificateList : public SETCodeBase {
public:
    RCertificateList() : SETCodeBase("RCertificateList") {}

    ByteView getSignature() { return bitsOf(m_signature, "m_signature"); }
    /// The tbsCertList element as it was received: what the signature covers.
    ByteView signedOctets() const { return m_signedOctets.view(); }

    RTBSCertList m_tbsCertList;  ///< borrows from signedOctets
    RAlgorithmIdentifier m_signatureAlgorithm;
    ASN1BitString m_signature;

private:
    int decode(ByteView der, Copy copy) override;

    Octets m_signedOctets;
};

}  // namespace Halyard
