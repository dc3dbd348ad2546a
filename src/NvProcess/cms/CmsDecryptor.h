#pragma once

#include "NvProcess/cms/CmsBase.h"
#include "NvProcess/cms/ContentCipher.h"

namespace Halyard {

class NvEncrypt;
class RKeyTransRecipientInfo;

/// The base of the readers that decrypt. They borrow the message, and any certificate and private key, for as long as
/// they are used.
class CmsDecryptor : public CmsBase, public ContentCipher {
public:
    ByteString m_bsContentType;

    /// For a key that is kept without content to test it: one that is not of the cipher's length, which a bad block
    /// leaves too, gives way to a random key, so that nothing tells a bad block from a good one (RFC 3218, 2.3.2).
    void keepUntestedKey();

protected:
    using CmsBase::CmsBase;

    static constexpr char kNoIv[] = "IV does not exist.";
    static constexpr char kNoContent[] = "The encrypted content does not exist.";

    struct CipherSites {
        int rc2Parameters;
        int rc2Iv;
        const char* parametersLabel;
        int parameters;
        int iv;
        int algorithm;
    };
    /// Takes the cipher, mode and IV from the parts of a contentEncryptionAlgorithm.
    int readCipher(ByteView algorithm, ByteView parameters, const CipherSites& sites);
    /// A failure is told by `engine`.
    [[nodiscard]] bool decrypt(NvEncrypt& engine, ByteView ciphertext, ByteString& plaintext) const;

    // Whoever can tell a bad RSA block from a wrong content key can decrypt with the recipient's private key, by asking
    // often enough (RFC 3218, 2.3). So the first step below keeps quiet, and the second fails alike for both.

    /// Leaves the key empty, and succeeds, when the block is bad. Fails at `firstSite` and the next for OAEP's
    /// parameters and hash, or as PPrivateKey::decrypt does for a private key that cannot be used.
    int recoverKey(RKeyTransRecipientInfo& recipient, ByteView privateKey, int firstSite);
    /// Without a key that is long enough, does the same work under a random one. `content` changes only on success.
    int decryptWithRecoveredKey(ByteView ciphertext, ByteString& content, int site, const char* what);

private:
    /// Of the cipher's length.
    ByteString randomKey() const;
    int keepIv(ByteView iv, int site, const char* what);
};

}  // namespace Halyard
