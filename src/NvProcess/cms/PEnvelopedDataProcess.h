#pragma once

#include "ASN1Pkix/cms/REnvelopedData.h"
#include "ASN1Pkix/name/PreparedName.h"
#include "ASN1Pkix/x509/RCertificate.h"
#include "NvProcess/cms/CmsDecryptor.h"

namespace Halyard {

class RKEKRecipientInfo;
class RRecipientIdentifier;

/// Opens an EnvelopedData (RFC 5652, 6), bare or wrapped, for one receiver; or lists its recipients.
///
/// For a private key that lies elsewhere, give none: after the parse, decrypt m_bsEncryptedKey into m_bsKey under
/// m_keyTransport. Leave that empty when the block is refused, and let getContent go on under the decoy; or, for a
/// message without content, keepUntestedKey.
class PEnvelopedDataProcess : public CmsDecryptor {
public:
    static constexpr int kNotARecipient = 4106;

    /// How a key-transport recipient is named: by the first two, or by the third.
    struct Recipient {
        unsigned kind = 0;  ///< an alternative of RRecipientIdentifier
        ByteString issuer;  ///< as text
        ByteString serial;  ///< the content octets, sign included
        ByteString keyIdentifier;
    };

    PEnvelopedDataProcess() : CmsDecryptor("PEnvelopedDataProcess") {}

    /// 1 or 4: a bad certificate.
    int setRecipientIdentifier(ByteView cert, ByteView privateKey);
    /// Finds the receiver, and reads the key, the cipher and the content type. A private key that does not decrypt
    /// the content key shows only in getContent. kNotARecipient.
    int parseEnvelopedData(ByteView der);
    /// 1: the message has no content; 2: decryption failed.
    int getContent(ByteString& content);
    int getContentType(ByteString& type);

    int getRecipientCnt(ByteView der, int& count);
    /// After getRecipientCnt. 1 for a bad index, and for a recipient that is malformed or not of key transport.
    int getRecipient(int index, Recipient& recipient);

    /// Finds the bare message in `der`. 4: it is of another type.
    int getPureEnvData(ByteView der, ByteView& bare);

    /// For a receiver that shares a key-encryption key with the sender.
    ByteString m_bsKEKId;
    ByteString m_bsKEK;
    /// Has the originator's certificates and the unprotected attributes.
    REnvelopedData m_message;

private:
    int decodeMessage(ByteView der, const char* what);
    int getRecipientInfo(int index, Recipient& recipient);
    int readContentInfo(REncryptedContentInfo& info);
    int findMyRecipientInfo();
    int findInKeyTransRecipientInfo(ByteView der, bool& found);
    int findInKEKRecipientInfo(ByteView der, bool& found);
    int matchReceiver(const RRecipientIdentifier& rid, bool& found);
    int unwrapKey(RKEKRecipientInfo& recipient);

    RCertificate m_receiver;
    /// The receiver's issuer, prepared once for every RecipientInfo that names it by issuer and serial.
    PreparedName m_receiverIssuer;
    /// Senders name a key by either.
    ByteString m_bsSubjectKeyId;
    ByteString m_bsKeyDigest;
    ByteView m_bsPrivateKey;
    bool m_counted = false;
};

}  // namespace Halyard
