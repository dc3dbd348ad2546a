#pragma once

#include <deque>
#include <optional>
#include <string>
#include <unordered_map>

#include "ASN1Pkix/cms/RExtendedCertificateOrCertificate.h"
#include "ASN1Pkix/cms/RKeyTransRecipientInfo.h"
#include "ASN1Pkix/cms/RSignedAndEnvelopedData.h"
#include "NvProcess/cms/CmsDecryptor.h"
#include "NvProcess/cms/ContentHashing.h"
#include "NvProcess/keys/PPublicKey.h"

namespace Halyard {

class RIssuerAndSerialNumber;

/// Opens a PKCS#7 SignedAndEnvelopedData (RFC 2315, 11), bare or wrapped, for one receiver, and verifies every
/// signature with a certificate that the message carries. A message without signers opens too: see getSignerCnt.
class PSignedAndEnvelopedDataProcess : public CmsDecryptor {
public:
    /// A signer's key is of an algorithm or size that is not supported: no signature is checked under it.
    static constexpr int kUnsupportedKey = 4114;

    PSignedAndEnvelopedDataProcess() : CmsDecryptor("PSignedAndEnvelopedDataProcess") {}

    void setReceiverInfo(ByteView cert, ByteView privateKey = {}) {
        m_bsCert = cert;
        m_bsPrivateKey = privateKey;
    }
    /// 1 to 7: malformed; 8: no receiver; 9: not for the receiver; 10: decryption failed; 11 to 13: not verified,
    /// among them a message whose signers would hash the content beyond ContentHashing.
    int parseSignedAndEnvelopedData(ByteView der, bool decodeOnly = false);

    /// The same in two steps, for a private key that lies elsewhere, under m_keyTransport. When its block is refused,
    /// go on with an empty key: the decoy takes its place.
    int getEncryptedKey(ByteView der, ByteString& encryptedKey);
    int parseSignAndEnvDataByKey(ByteView contentKey);

    /// The certificates that signed, in the order of the message's certificates.
    int getSignerCnt() const;
    int getSignerCert(int index, ByteString& cert);

    ByteString m_bsContent;

private:
    struct Certificate {
        ByteView der;
        RExtendedCertificateOrCertificate decoded;
        /// Its key and parameters, decoded at the first signer under it and kept, or why they do not decode: many
        /// signers may name one certificate of a large key.
        std::optional<PPublicKey::VerificationKey> verificationKey;
        ByteString keyFailure;
        bool isSigner = false;
    };
    struct OpeningSites {
        int content;
        int noCertificates;
        int certificates;
        int signers;
    };

    int checkVersion(int site);
    int decryptAndVerify(const OpeningSites& sites);
    /// Decrypts the content key, or hands it out encrypted.
    int processRecipientInfos(ByteString* encryptedKey);
    /// `usable` is false for an entry that is not key transport to a key named by issuer and serial.
    int readRecipient(ByteView der, RKeyTransRecipientInfo& recipient, RIssuerAndSerialNumber& identifier,
                      bool& usable);
    int processEncryptedContentInfo(REncryptedContentInfo& info);
    int decryptEncryptedContent(ByteView algorithm, ByteView parameters, ByteView ciphertext);
    int processExtendedCertificatesAndCertificates();
    int processSignerInfos();
    int verifySigner(RSignerInfo& signer, ContentHashing& hashing);
    int findSignerCertificate(const RIssuerAndSerialNumber& signer, Certificate*& cert);

    std::optional<RSignedAndEnvelopedData> m_pSignedAndEnvData;
    ByteView m_bsCert;
    ByteView m_bsPrivateKey;
    /// The length of the message parsed, on which ContentHashing rests.
    size_t m_inputLength = 0;
    std::deque<Certificate> m_certs;
    /// The first of m_certs under each issuerAndSerialKey, made at the first signer.
    std::optional<std::unordered_map<std::string, Certificate*>> m_signerIndex;
};

}  // namespace Halyard
