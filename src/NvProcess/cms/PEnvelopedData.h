#pragma once

#include <optional>

#include "ASN1Pkix/cms/REnvelopedData.h"
#include "ASN1Pkix/cms/RRecipientIdentifier.h"
#include "ASN1Pkix/cms/RRecipientInfo.h"
#include "NvProcess/cms/CmsEncryptor.h"

namespace Halyard {

class RTBSCertificate;

/// Builds an EnvelopedData (RFC 5652, 6) for recipients with RSA keys.
class PEnvelopedData : public CmsEncryptor {
public:
    PEnvelopedData() : CmsEncryptor("PEnvelopedData", alg::kDes) {}

    /// How the recipients added from now on are named: an alternative of RRecipientIdentifier.
    void choiceRecipientIdentifier(unsigned choice) { m_nRecipientIdChoice = choice; }
    /// Draws the key and the IV unless there is a key. 1: an unknown cipher; 2, 12, 13: not key transport; 4: a bad
    /// certificate; 10: its key cannot be used.
    int addRecipient(ByteView cert);
    /// 1: no recipient; 6: the cipher and mode have no identifier; 8: the key or IV does not suit the cipher.
    int makeEnvelopedData(ByteString& der);

    /// For the next recipient: the padding of the content key, and an alternative of RRecipientInfo.
    EncryptionScheme m_keyTransport;
    unsigned m_nRecipientType = RRecipientInfo::kKeyTransport;
    /// Leaves the content out of the message.
    bool m_detached = false;
    std::optional<ROriginatorInfo> m_pOriginatorInfo;
    std::optional<RAttributes> m_pUnprotectedAttrs;

private:
    int makeSymmetricKey();
    int recipientInfoIsKTRI(RTBSCertificate& cert);
    int recipientInfoIsKARI();

    unsigned m_nRecipientIdChoice = RRecipientIdentifier::kSubjectKeyIdentifier;
    bool m_usesKeyIdentifier = false;
    RRecipientInfos m_recipientInfos;
};

}  // namespace Halyard
