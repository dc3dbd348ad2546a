#pragma once

#include "ASN1/ASN1Integer.h"
#include "ASN1/ASN1OctetString.h"
#include "ASN1Pkix/cms/RKEKIdentifier.h"
#include "ASN1Pkix/x509/RAlgorithmIdentifier.h"

namespace Halyard {

/// KEKRecipientInfo ::= SEQUENCE {                                   (RFC 5652, 6.2.3)
///     version                 INTEGER,
///     kekid                   KEKIdentifier,
///     keyEncryptionAlgorithm  AlgorithmIdentifier,
///     encryptedKey            OCTET STRING }
///
/// It only ever stands under the IMPLICIT tag of a RecipientInfo, and is read that way.
class RKEKRecipientInfo : public SETCodeBase {
public:
    RKEKRecipientInfo() : SETCodeBase("RKEKRecipientInfo") { m_ucImplicit = true; }

    ByteView getencryptedKey() const { return m_encryptedKey.getValue(); }

    ASN1Integer m_version;
    RKEKIdentifier m_kekid;
    RAlgorithmIdentifier m_keyEncryptionAlgorithm;
    ASN1OctetString m_encryptedKey;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
