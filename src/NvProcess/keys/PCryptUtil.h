#pragma once

#include <memory>

#include "NvCrypto/AlgorithmCodes.h"
#include "NvProcess/ProcessBase.h"

namespace Halyard {

class RPOPOSigningKey;
class RSubjectPublicKeyInfo;

/// The cryptography of certificate requests (RFC 4211): encrypted values and proofs of possession.
class PCryptUtil : public ProcessBase {
public:
    /// What opening or making an EncryptedValue yields.
    struct Result {
        ByteString value;
        ByteString sessionKey;
    };

    PCryptUtil();
    ~PCryptUtil();

    // An EncryptedValue names neither cipher, mode nor IV: both sides have to know them. The IVs are deployment
    // settings.

    /// Encrypts `data` in padded OFB under a new 8-byte key, so `cipher` is alg::kDes, and that key to the recipient.
    /// 1: the cipher failed; 2: the recipient's key is of no use.
    int makeEncryptedValue(int generator, int cipher, ByteView publicKeyInfo, ByteView data, Result& encrypted);
    /// 1: `der` is no EncryptedValue; 2 to 4, 6: no session key; 5: the data does not decrypt.
    int decryptEncryptedValue(const CipherCodes& cipher, ByteView privateKeyInfo, ByteView der, Result& decrypted);

    /// A ProofOfPossession by signature (RFC 4211, 4.1), over `certRequest` or, when that is empty, over a
    /// POPOSigningKeyInput. A hash of 0 picks the key's default.
    /// 7: a bad public key; 8: no signature algorithm for the key and hash; 9: signing failed.
    int makePOP(ByteView privateKeyInfo, ByteView publicKeyInfo, ByteView certRequest, ByteString& pop, int hash = 0);

    /// The same in two steps, for a key that signs elsewhere: first the bytes to sign. 4: a bad public key.
    int makeTBSDataForPOP(ByteView publicKeyInfo, ByteView certRequest, ByteString& toBeSigned);
    /// Then the proof around their signature. 7 and 8 as makePOP; 10: the first step is missing.
    int composePOP(ByteView publicKeyInfo, int hash, ByteView signature, ByteString& pop);

    /// 0 when the key belongs to the certificate, found without a private-key operation: the key file's public values
    /// are the certificate's by isSamePublicKey's rule (an RSA key's modulus and public exponent, a KCDSA key's p, q
    /// and g), and a KCDSA key's x gives the certificate's y under them. kForeignKey when the two are
    /// readable and differ; 1: the key cannot be read or does not sign; kUnreadablePublicKey: the certificate decodes
    /// and its public key does not read to its end (no verifier takes it); kUnreadableCert: the certificate does not
    /// decode.
    static constexpr int kForeignKey = 2;
    static constexpr int kUnreadablePublicKey = 3;
    static constexpr int kUnreadableCert = 4;
    int verifyKeyPairsWithCert(ByteView cert, ByteView privateKeyInfo);

private:
    int readKeyAlgorithm(ByteView publicKeyInfo, ByteString& algorithm);
    int setSignatureAlgorithm(ByteView keyAlgorithm, int hash);
    int encodePOP(ByteView signature, ByteString& pop);

    /// The proof under construction.
    std::unique_ptr<RPOPOSigningKey> m_pPopSignKey;
};

}  // namespace Halyard
