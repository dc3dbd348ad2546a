#pragma once

#include "ASN1/ASN1Integer.h"
#include "ASN1/ASN1OctetString.h"
#include "ASN1Pkix/keys/RPKCS12Attributes.h"
#include "ASN1Pkix/x509/RAlgorithmIdentifier.h"

namespace Halyard {

/// PrivateKeyInfo ::= SEQUENCE {                                     (RFC 5208, 5)
///     version              INTEGER,
///     privateKeyAlgorithm  AlgorithmIdentifier,
///     privateKey           OCTET STRING,
///     attributes           [0] IMPLICIT Attributes OPTIONAL }
class RPrivateKeyInfo : public SETCodeBase {
public:
    static constexpr unsigned kHasAttributes = 0x01;

    RPrivateKeyInfo() : SETCodeBase("RPrivateKeyInfo") {}

    /// 0 to 4. There is no default, and the decoder takes any version.
    int setVersion(int version);
    int setAttributes(RPKCS12Attributes& attributes);

    /// The DER of the algorithm's own key structure.
    void setPrivateKey(ByteView key) { m_privateKey.setValue(key); }
    ByteView getPrivateKey() const { return m_privateKey.getValue(); }

    ASN1Integer m_version;
    RAlgorithmIdentifier m_privateKeyAlgorithm;
    ASN1OctetString m_privateKey;
    RPKCS12Attributes m_attributes;  ///< empty when absent

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
