/*
 * Builds an EnvelopedData in two stages. Each addRecipient encrypts the one content key for a
 * certificate's RSA key and stores the finished entry; makeEnvelopedData then encrypts the content
 * under that same key and puts the stored entries before it. The cipher, key and IV must therefore
 * not change once a recipient has been added.
 */
#include "NvProcess/cms/PEnvelopedData.h"

#include "ASN1Pkix/cms/RKeyTransRecipientInfo.h"
#include "ASN1Pkix/x509/RCertificate.h"
#include "NvCrypto/NvEncrypt.h"
#include "NvProcess/cms/CertIdentifiers.h"

namespace Halyard {
namespace {

/// The version of a message or recipient that uses anything beyond PKCS#7 (RFC 5652, 6.1 and 6.2.1).
constexpr int kCmsVersion = 2;

}  // namespace

int PEnvelopedData::addRecipient(ByteView cert) {
    enter();
    // Only the first recipient causes a draw; later ones must get the same key, or they could not
    // open the content. The draw comes before the certificate is read, so a bad certificate still
    // leaves a key behind.
    if (m_bsKey.empty() && makeSymmetricKey() != 0) return fail(1, "this", *this);
    if (m_nRecipientType == RRecipientInfo::kKeyEncryptionKey) {
        return fail(2, "pKeyEncryptionKey", "KeyEncrytionKey does not set.");
    }
    RCertificate decoded;
    if (decoded.fromASN1Object(cert, Copy::No) != 0) return fail(4, "cert", decoded);

    switch (m_nRecipientType) {
        case RRecipientInfo::kKeyTransport:
            return recipientInfoIsKTRI(decoded.m_tbsCertificate) == 0 ? 0 : fail(10, "this", *this);
        case RRecipientInfo::kKeyAgreement: recipientInfoIsKARI(); return fail(12, "this", *this);
        default: return fail(13, "m_nRecipientType", "The recipientType is not chosen.");
    }
}

int PEnvelopedData::makeEnvelopedData(ByteString& der) {
    enter();
    if (m_recipientInfos.count() == 0) {
        return fail(1, "m_pRecipientInfos", "First, use addRecipient or addRecipientByCert");
    }
    REnvelopedData message;
    // With recipients named by issuer and serial alone, and neither optional part, the version is
    // 0; a single recipient named by key identifier makes it 2.
    message.setVersion(m_usesKeyIdentifier || m_pOriginatorInfo || m_pUnprotectedAttrs ? kCmsVersion : 0);
    if (m_pOriginatorInfo && message.setOriginatorInfo(*m_pOriginatorInfo) != 0) {
        return fail(3, "m_pOriginatorInfo", message);
    }
    message.m_recipientInfos = m_recipientInfos;

    REncryptedContentInfo& info = message.m_encryptedContentInfo;
    if (const int site = describeContent(info, {5, "m_bsContentType"}, {6, "findSymetricAlgOid"})) return site;
    NvEncrypt engine;
    // The lengths are checked for a detached message too, although nothing is encrypted for it
    // here: its recipients have been sent this key all the same.
    if (!hasExactLengths() || (!m_detached && !encryptContent(engine, info))) {
        return fail(8, "encrypt", "Encryption Error");
    }
    if (m_pUnprotectedAttrs && message.setUnprotectedAttrs(*m_pUnprotectedAttrs) != 0) {
        return fail(11, "envelopedData", message);
    }
    return encodeMessage(kEnvelopedDataKind, message, m_wrapped, der) ? 0 : fail(12, "envelopedData", message);
}

int PEnvelopedData::makeSymmetricKey() {
    enter();
    return drawKey("nEncAlg");
}

// Adds a key transport entry for one certificate. Its own sites are folded into 10 by
// addRecipient, which keeps the detail of the error.
int PEnvelopedData::recipientInfoIsKTRI(RTBSCertificate& cert) {
    enter();
    RSubjectPublicKeyInfo& key = cert.m_subjectPublicKeyInfo;
    if (const int site = requireRsaKey(key)) return site;

    RKeyTransRecipientInfo recipient;
    RRecipientIdentifier rid;
    const bool byKeyIdentifier = m_nRecipientIdChoice == RRecipientIdentifier::kSubjectKeyIdentifier;
    // The entry's version follows from how the recipient is named: 2 by key identifier, 0 by
    // issuer and serial.
    recipient.setVersion(byKeyIdentifier ? kCmsVersion : 0);
    if (byKeyIdentifier) {
        const ByteString identifier = keyIdentifierOf(cert);
        if (identifier.empty()) return fail(2, "subjectPublicKeyInfo", key);
        rid.setSubjectKeyIdentifier(identifier);
    } else if (m_nRecipientIdChoice == RRecipientIdentifier::kIssuerAndSerialNumber) {
        RIssuerAndSerialNumber identifier = issuerAndSerialOf(cert);
        rid.setIssuerAndSerialNumber(identifier);
    }
    if (recipient.setRid(rid) != 0) return fail(9, "ktri", recipient);

    if (const int site = transportKey(key, m_keyTransport, recipient, m_keyTransport.oaep ? 16 : 17)) return site;
    // The list and the flag change only after the key has been encrypted, so a recipient that
    // failed leaves no entry and does not raise the message's version.
    m_recipientInfos.addEncoded(recipient.toASN1Object());
    m_usesKeyIdentifier |= byKeyIdentifier;
    return 0;
}

// Fails whatever the input, and addRecipient reports it as 12.
int PEnvelopedData::recipientInfoIsKARI() {
    enter();
    return fail(51, "Algorithm", "The KARI recipientInfoType is not supported.");
}

}  // namespace Halyard
