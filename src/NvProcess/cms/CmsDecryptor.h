#pragma once

#include "NvProcess/cms/CmsBase.h"
#include "NvProcess/cms/ContentCipher.h"
#include "NvProcess/keys/KeyTypes.h"

namespace Halyard {

class NvEncrypt;
class RKeyTransRecipientInfo;

/// The base of the readers that decrypt. They borrow the message, and any certificate and private key, for as long as
/// they are used.
class CmsDecryptor : public CmsBase, public ContentCipher {
public:
    ByteString m_bsContentType;
    /// The receiver's key block, as the message has it.
    ByteString m_bsEncryptedKey;
    /// How the key block was made: PKCS#1 v1.5, or OAEP with the hash of its mask too.
    EncryptionScheme m_keyTransport;
    int m_nMaskHash = alg::kSha1;

    /// The secret that decoy keys are derived under, for a key that is not in software (a token's). recoverKey
    /// derives it from the private key; without either, the reader draws its own once.
    void setDecoySecret(ByteView secret) { m_decoySecret = secret; }

    /// For a key that is kept without content to test it: one that is not of the cipher's length, which a refused block
    /// leaves too, gives way to the decoy of the block, so that nothing tells a refused block from a conformant one
    /// with a wrong key (RFC 3218, 2.3.2). One block always loads one key. False, with the key emptied, when the reader
    /// had to draw its decoy secret and the generator failed: a decoy of no secret would be anyone's to compute.
    [[nodiscard]] bool keepUntestedKey();
    /// The failure of decryptWithRecoveredKey when no decoy secret could be drawn.
    static constexpr int kNoRandom = 90;

protected:
    using CmsBase::CmsBase;

    static constexpr char kNoIv[] = "IV does not exist.";
    static constexpr char kNoContent[] = "The encrypted content does not exist.";

    struct CipherSites {
        int rc2Parameters;
        const char* parametersLabel;
        int parameters;
        int algorithm;
    };
    /// Takes the cipher, mode and IV from the parts of a contentEncryptionAlgorithm. The IV is kept whatever its
    /// length: decrypt refuses one that is not a block.
    int readCipher(ByteView algorithm, ByteView parameters, const CipherSites& sites);
    /// A failure is told by `engine`.
    [[nodiscard]] bool decrypt(NvEncrypt& engine, ByteView ciphertext, ByteString& plaintext) const;

    // Whoever can tell a bad RSA block from a wrong content key can decrypt with the recipient's private key, by asking
    // often enough (RFC 3218, 2.3). So the first step below keeps quiet, and the second fails alike for both.

    /// Keeps the key block and its scheme. Fails at `firstSite` and the next for OAEP's parameters and hash.
    int readKeyTransport(RKeyTransRecipientInfo& recipient, int firstSite);
    /// After readKeyTransport. Leaves the key empty, and succeeds, when the block is refused, an empty one too; the
    /// decoy secret is the key's own (PPrivateKey::decoySecret), so that a block loads one key wherever it is opened.
    /// Fails as PPrivateKey::decryptBlock does for a private key that cannot be used, and at kTwoOaepHashes for
    /// RSAES-OAEP whose MGF1 hash is another than its hash, which a token may open but the engine does not.
    int recoverKey(ByteView privateKey);
    static constexpr int kTwoOaepHashes = 5;
    /// Without a key of the cipher's length, goes on under the block's decoy, as under any recovered key: the content
    /// then fails, or opens to garbage, at the rate that a wrong key gives. `content` changes only on success.
    int decryptWithRecoveredKey(ByteView ciphertext, ByteString& content, int site, const char* what);

private:
    /// HMAC-SHA-256 of the key block under the decoy secret, cut to the cipher's length. Empty when there is no secret
    /// and none can be drawn; a failed draw is tried again at the next call.
    ByteString decoyKey();

    ByteString m_decoySecret;
};

}  // namespace Halyard
