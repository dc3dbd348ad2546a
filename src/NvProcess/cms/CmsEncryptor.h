#pragma once

#include "NvProcess/cms/CmsBase.h"
#include "NvProcess/cms/ContentCipher.h"

namespace Halyard {

class NvEncrypt;
class REncryptedContentInfo;
class RKeyTransRecipientInfo;
class RSubjectPublicKeyInfo;

/// The base of the builders that encrypt: the content cipher, and the transport of its key. The owner sets the public
/// members first, and reads a key and IV that were drawn back afterwards.
class CmsEncryptor : public CmsBase, public ContentCipher {
public:
    ByteString m_bsContentType{oid::kData};
    /// Borrowed until the message is made.
    ByteView m_bsContent;
    /// Whether the message goes inside a ContentInfo.
    bool m_wrapped = false;

protected:
    CmsEncryptor(const char* className, int cipher);

    struct Failure {
        int site;
        const char* what;
    };

    /// Draws a key and an IV; both are empty after the generator has failed. Site 1.
    int drawKey(const char* cipherLabel);
    /// The engine would cut a key or IV that is too long, and so make a message that no one else can open.
    bool hasExactLengths() const;
    static constexpr char kUnsuitedKey[] = "The key or IV length does not suit the cipher.";

    /// Fills in all but the ciphertext.
    int describeContent(REncryptedContentInfo& info, Failure type, Failure algorithm);
    /// A failure is told by `engine`.
    [[nodiscard]] bool encrypt(NvEncrypt& engine, ByteView plaintext, ByteString& ciphertext) const;
    [[nodiscard]] bool encryptContent(NvEncrypt& engine, REncryptedContentInfo& info) const;

    /// Site 9.
    int requireRsaKey(RSubjectPublicKeyInfo& key);
    /// Fills in the last two fields of `recipient`. Site 11 for an unknown OAEP hash, `site` when encryption fails.
    int transportKey(RSubjectPublicKeyInfo& key, EncryptionScheme scheme, RKeyTransRecipientInfo& recipient, int site);

private:
    int describeOaep(int hash, RKeyTransRecipientInfo& recipient);
};

}  // namespace Halyard
