#pragma once

#include <vector>

#include "ASN1Pkix/cms/RExtendedCertificatesAndCertificates.h"
#include "NvProcess/cms/CmsEncryptor.h"

namespace Halyard {

class RSignedAndEnvelopedData;

/// Builds a PKCS#7 SignedAndEnvelopedData (RFC 2315, 11). The signatures cover the content itself, and are encrypted
/// as it is.
class PSignedAndEnvelopedData : public CmsEncryptor {
public:
    /// A recipient's certificate does not decode.
    static constexpr int kBadRecipientCert = 4109;

    PSignedAndEnvelopedData() : CmsEncryptor("PSignedAndEnvelopedData", alg::kSeed) {}

    /// The certificate is not looked at until the message is made.
    void addRecipient(ByteView cert) { m_recipients.emplace_back(cert); }
    /// A hash of 0 is SHA-1. 10: a bad certificate.
    int addSigner(ByteView privateKey, ByteView cert, int hash);
    /// 2: no SEQUENCE; 4: a bad certificate.
    int addCaPubs(ByteView caPubs);
    /// Of its failures only kBadRecipientCert and PPrivateKey::kBadPrivateKey can be told from the rest.
    int makeSignedAndEnvelopedData(ByteString& der);

    /// For one signer whose key lies elsewhere: the first adds it and gives what it has to hash and sign, the second
    /// makes the message.
    int getTBSData(ByteView cert, int hash, ByteView& toBeSigned);
    int composeSignedAndEnvelopedData(ByteView signature, ByteString& der);

    EncryptionScheme m_keyTransport;
    /// RSA keys sign with RSASSA-PSS.
    bool m_pss = false;
    /// The owner has set the key and the IV, so none are drawn.
    bool m_keyGiven = false;

private:
    struct Signer {
        ByteString cert;
        ByteString privateKey;
        int hash;
    };

    int generateSymmetricKey();
    int collectRecipientInfo(RSignedAndEnvelopedData& message);
    int collectSignerInfo(RSignedAndEnvelopedData& message);
    int makeEncryptedDigest(const Signer& signer, ByteString& encrypted);
    int describeSigner(const Signer& signer, RSignerInfo& info);
    int makeEncryptedContentInfo(REncryptedContentInfo& info);

    std::vector<ByteString> m_recipients;
    std::vector<Signer> m_signers;
    RExtendedCertificatesAndCertificates m_certificates;
    ByteString m_bsSignature;
};

}  // namespace Halyard
