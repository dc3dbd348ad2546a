/*
 * Holds one key-transport recipient: who it is for, how the content key was encrypted, and the
 * encrypted key itself.
 */
#pragma once

#include "ASN1/ASN1Integer.h"
#include "ASN1/ASN1OctetString.h"
#include "ASN1Pkix/cms/RRecipientIdentifier.h"
#include "ASN1Pkix/x509/RAlgorithmIdentifier.h"

namespace Halyard {

/// KeyTransRecipientInfo ::= SEQUENCE {                              (RFC 5652, 6.2.1)
///     version                 INTEGER,
///     rid                     RecipientIdentifier,
///     keyEncryptionAlgorithm  AlgorithmIdentifier,
///     encryptedKey            OCTET STRING }
class RKeyTransRecipientInfo : public SETCodeBase {
public:
    RKeyTransRecipientInfo() : SETCodeBase("RKeyTransRecipientInfo") {}

    // Takes any int without a range check, unlike REnvelopedData::setVersion, and does not look at
    // the form of rid.
    void setVersion(int version) { m_version.setValue(version); }
    // Fill in rid before the call; later changes to the argument do not reach the copy.
    int setRid(RRecipientIdentifier& rid) { return copyMember(m_rid, "m_rid", rid); }
    void setEncryptedKey(ByteView encryptedKey) { m_encryptedKey.setValue(encryptedKey); }
    // A view, not an owned buffer: do not hold it across a change to m_encryptedKey.
    ByteView getEncryptedKey() const { return m_encryptedKey.getValue(); }

    ASN1Integer m_version;
    RRecipientIdentifier m_rid;
    RAlgorithmIdentifier m_keyEncryptionAlgorithm;
    ASN1OctetString m_encryptedKey;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
