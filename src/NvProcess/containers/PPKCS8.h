#pragma once

#include <optional>

#include "NvCrypto/AlgorithmCodes.h"
#include "NvProcess/ProcessBase.h"

namespace Halyard {

class RAlgorithmIdentifier;

/// The password-based schemes of a key file. Those with MD2, RC5, the government cipher or RC2 beyond 40 bits can be
/// chosen, but the engine refuses them.
enum class Pkcs8Scheme : int {
    // One identifier names the derivation and the cipher (PBES1 and its like).
    Md2Des = 1,
    Md2Rc2,
    Md5Des,
    Md5Rc2,
    Sha1Des,
    Sha1Rc2,
    Sha1Seed,
    Sha1SeedFixedIv,
    Sha1Government,
    Has160Government,
    Sha1Aria,
    Has160Aria,
    Sha1TwoKeyTripleDes,
    // PBES2 with PBKDF2.
    Des,
    TripleDes,
    Rc2_40,
    Rc2_64,
    Rc2_128,
    Rc2_256,
    Rc5_128,
    Rc5_160,
    Rc5Alt128,
    Rc5Alt160,
    Seed,
    Government,
    Aria128,
    Aria192,
    Aria256,
    Aes128,
    Aes192,
    Aes256,
};

/// Protects a private key with a password, as an EncryptedPrivateKeyInfo (RFC 5208; RFC 8018), and opens one.
///
/// Opening a file leaves its scheme, PRF, iteration count and PBES2 IV in the object, so that a change of password
/// keeps them. The salt is drawn afresh for every encryption.
class PPKCS8 : public ProcessBase {
public:
    /// The result when the data does not decrypt, or not to a PrivateKeyInfo.
    static constexpr int kWrongPassword = 4103;

    PPKCS8() : ProcessBase("PPKCS8") {}

    /// Whether an EncryptedPrivateKeyInfo under `algorithm`, an OID as text, is one that this class can open.
    static bool readsScheme(ByteView algorithm);

    void setPassword(ByteView password) { m_bsPassword.emplace(password); }
    /// The default is SEED. `prf` counts for PBES2 only, and must then be HMAC with SHA-1 or SHA-256.
    void setAlgorithm(Pkcs8Scheme scheme, int prf = alg::kHmacSha1);
    /// The key to protect; 1 when it is no PrivateKeyInfo, kUnsoundKey when it is one that getPrivateKeyInfo would not
    /// give back: not DER, not read to its end, or not sound (PPrivateKey::isSound). Nothing is kept then.
    static constexpr int kUnsoundKey = 2;
    int setPrivateKeyInfo(ByteView privateKeyInfo);
    /// The text of kUnsoundKey.
    static constexpr char kNotASoundKey[] =
        "The PrivateKeyInfo is not a DER key whose parts agree, and a file of it would not open.";

    /// Encrypts. 1 without a password, 2 without a key, 3 when no key can be derived, 4 when the cipher refuses.
    int getPKCS8Data(ByteString& encrypted);
    /// Decrypts to a private key whose parts agree (PPrivateKey::isSound). kWrongPassword, with one text, for whatever
    /// fails once decryption starts; any other failure is a malformed file or an unknown scheme.
    int getPrivateKeyInfo(ByteView encrypted, ByteString& privateKeyInfo);
    /// The same, the key as it was decrypted.
    int getData(ByteView encrypted, ByteString& plain);
    /// The text of kWrongPassword.
    static constexpr char kNotThisPassword[] = "The key does not open under this password.";

private:
    enum class Derivation { Pbkdf1, Pbkdf1HashedIv, Pbkdf1FixedIv, Pkcs12, Pbkdf2 };

    struct Row {
        Derivation derivation;
        int hash;  ///< of PBKDF1
        int cipher;
        size_t keyLength;
        size_t ivLength;
        const char* oid;
    };

    static constexpr int kDefaultIterationCount = 1024;

    /// What the parameters of a file tell about a cipher whose identifier alone does not say enough.
    struct KeyHints {
        bool inPbes2 = false;
        int rc2Version = 0;
        bool hasKeyLength = false;
        int keyLength = 0;
    };

    const Row& row() const;
    int GetAlgorithm(ByteView oid, const KeyHints& hints);
    int chooseRc2(const KeyHints& hints);

    int drawSalt();
    int PBE_Initialize();
    int PBKDF1();
    int PBKDF2();
    int Encrypt(ByteView plain, ByteString& encrypted);

    int makeEncryptionAlgorithm(RAlgorithmIdentifier& algorithm);
    void makeKeyDerivationFunc(RAlgorithmIdentifier& function);
    int makeEncryptionScheme(RAlgorithmIdentifier& scheme);
    int parseEncryptionAlgorithm(RAlgorithmIdentifier& algorithm);
    int parseKeyDerivationFunc(RAlgorithmIdentifier& function, KeyHints& hints);
    int parseEncryptionScheme(RAlgorithmIdentifier& scheme, KeyHints& hints);

    Pkcs8Scheme m_nAlgIndex = Pkcs8Scheme::Seed;
    int m_nPrf = alg::kHmacSha1;
    /// Set by the identifiers that put the PKCS#12 derivation in place of the scheme's own, for reading only.
    bool m_bPKCS12 = false;
    int m_nIterationCount = kDefaultIterationCount;
    std::optional<ByteString> m_bsPassword;
    std::optional<ByteString> m_bsPrivateKeyInfo;
    ByteString m_bsSalt;
    ByteString m_bsKey;
    ByteString m_bsIV;
};

}  // namespace Halyard
