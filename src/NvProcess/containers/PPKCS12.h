#pragma once

#include <vector>

#include "ASN1/ASN1Sequence.h"
#include "ASN1Pkix/Oids.h"
#include "NvProcess/ProcessBase.h"

namespace Halyard {

class RAlgorithmIdentifier;
class RContentInfo;
class RMacData;
class REncryptedData;
class RPBEParameter;
class REncryptedPrivateKeyInfo;
class RSafeBag;
class RSafeContents;

/// A private key and its certificate, tied together by a localKeyId or, where a file gives none, by the key.
struct PKCS12Key {
    ByteString bsId;  ///< the whole attribute value; empty for a key that carries none
    ByteString bsKey;
    ByteString bsCert;
    /// The PrivateKeyInfo of bsKey, read from a file: bsKey itself, or what it decrypts to when it is kept encrypted.
    ByteString bsOpenedKey;
};

/// What a PKCS#12 file holds (RFC 7292): pairs of key and certificate, further certificates, and CRLs, all under one
/// password. Fill it with the setters and write it with makePKCS12Data, or read a file with setPKCS12Data.
class PPKCS12 : public ProcessBase {
public:
    /// The result when the MAC does not verify, and for every failure once anything has been decrypted: a wrong
    /// password, a changed ciphertext and a wrong key that decrypted cleanly look alike.
    static constexpr int kWrongPassword = 4104;
    /// The result for a MacData whose digest is not SHA-1.
    static constexpr int kUnsupportedMac = 37;
    /// The result for an EncryptedData under PBES2: this class derives keys by RFC 7292, C alone.
    static constexpr int kUnsupportedScheme = 40;
    static constexpr int kMaxPairs = 10;
    /// The result for more than kMaxPairs keys in the clear part of a file.
    static constexpr int kTooManyKeys = 41;
    /// The results for a key without localKeyId that no certificate holds, or that two different ones hold.
    static constexpr int kNoCertificateForKey = 42;
    static constexpr int kTwoCertificatesForKey = 43;
    /// The result for a file whose keys without localKeyId would be checked against certificates more than
    /// kMaxKeyChecks times in all.
    static constexpr int kTooManyKeyChecks = 46;
    static constexpr int kMaxKeyChecks = 1000;
    /// In the encrypted form, the results for a key in the clear whose parts disagree, and for one that could not be
    /// encrypted (no random bytes for its salt).
    static constexpr int kUnsoundKey = 44;
    static constexpr int kKeyNotEncrypted = 45;

    /// The form in which keys enter and leave: PrivateKeyInfo, or EncryptedPrivateKeyInfo that is passed on unopened.
    enum class KeyForm : bool { Plain, Encrypted };

    explicit PPKCS12(ByteView password = {}, KeyForm keyForm = KeyForm::Plain)
        : ProcessBase("PPKCS12"), m_bsPassword(password), m_keyForm(keyForm) {}

    /// 2 beyond kMaxPairs; 3 or 4 for a key that is not in the encrypted or the plain form.
    int setKeyAndCert(ByteView key, ByteView cert);
    void setOtherCertificate(ByteView cert) { m_pASNOtherCert.addComponent(cert); }
    void setCRL(ByteView crl) { m_pASNCrl.addComponent(crl); }

    KeyForm keyForm() const { return m_keyForm; }
    int keyCount() const { return static_cast<int>(m_pPKCS12Key.size()); }
    /// 1 without any pair, 2 for a bad index, 3 and 4 for a pair that lacks its certificate or its key.
    int getKeyAndCert(int index, ByteString& key, ByteString& cert);
    int otherCertificateCount() const { return m_pASNOtherCert.count(); }
    const ByteString& getOtherCertificate(int index);

    /// Writes the PFX. Its salts are digests of what they protect, so equal contents give equal bytes.
    int makePKCS12Data(ByteString& pfx);
    /// Adds the contents of a PFX. Whatever is in the clear is read first, and its iteration counts must lie within
    /// the limits of IterationCount.h; then the MAC is checked, before anything is decrypted. A file without a MAC is
    /// accepted. A key without localKeyId, or whose localKeyId names no certificate, takes the one certificate without
    /// localKeyId, or whose localKeyId names no key, whose public key is the key's (keyBelongsToCert); the other
    /// certificates stay, in their order. In the encrypted form every key is then an
    /// EncryptedPrivateKeyInfo: a keyBag's is encrypted as PPKCS8 encrypts by default. kWrongPassword,
    /// kUnsupportedMac, kUnsupportedScheme, kTooManyKeys, kNoCertificateForKey, kTwoCertificatesForKey,
    /// kTooManyKeyChecks, kUnsoundKey, kKeyNotEncrypted, or the step that refused the file's clear structure.
    int setPKCS12Data(ByteView pfx);
    /// Whether the last read decrypted anything: a failure after that tells nothing about its cause.
    bool opened() const { return m_bOpened; }
    const ByteString& openedKey(int index) const { return m_pPKCS12Key.at(index).bsOpenedKey; }
    /// Opens an EncryptedPrivateKeyInfo in any scheme that PPKCS8 reads, under the password: a key that is passed on
    /// encrypted is still checked against its certificate. kWrongPassword, or 1 for a scheme that cannot be used.
    int openKey(ByteView encrypted, ByteString& privateKeyInfo);

    /// What a key is derived from.
    struct PbeInput {
        ByteView password;
        ByteView salt;
        int iterations;
    };
    enum class Purpose : u8 { Key = 1, Iv = 2, MacKey = 3 };
    /// The derivation of RFC 7292, B.2, with SHA-1. 2 for too many iterations.
    int keyGenAsc(const PbeInput& input, Purpose purpose, size_t length, ByteString& out);

private:
    static constexpr int kIterationCount = 2000;
    static constexpr int kMacIterationCount = 1024;

    // The cryptography.
    struct CipherKey;
    int deriveCipherKey(ByteView algorithm, ByteView salt, int iterations, CipherKey& derived);
    /// 1 when the generator fails.
    int drawSalt(size_t length, ByteString& salt);
    int encrypt(ByteView algorithm, ByteView data, RAlgorithmIdentifier& identifier, ByteString& cipherText);
    /// Decrypts to what `sound` takes (openPasswordPlaintext); kWrongPassword with one text for whatever fails from
    /// the decryption on.
    int decrypt(ByteView algorithm, ByteView salt, int iterations, ByteView cipherText, bool (*sound)(ByteView),
                ByteString& data);
    int readShroudedKey(ByteView encrypted, REncryptedPrivateKeyInfo& bag, RPBEParameter& parameters);
    int decryptPriKey(ByteView encrypted, ByteString& privateKeyInfo);
    int makeMac(ByteView data, RMacData& macData);
    int verifyMac(ByteView data, const RMacData& macData);

    // The builder.
    int addKeyBags(RSafeContents& bags);
    int addCertBags(RSafeContents& bags);
    int encryptBags(RSafeContents& bags, RContentInfo& encrypted);

    // The reader.
    struct BagSteps;
    int unwrapSafe(ByteView der, bool& isEncrypted, ByteView& content);
    int readEncryptedData(ByteView der, REncryptedData& data, ByteView& algorithm, RPBEParameter& parameters);
    /// `keys` counts the key bags that are in the clear.
    int planContentInfo(ByteView der, int& keys);
    int planMac(RMacData& macData);
    int planShroudedKey(ByteView encrypted);
    int shroudedKeyIterations(ByteView encrypted, int& count);
    int openPassedKey(ByteView encrypted, ByteString& privateKeyInfo);
    int planPbe(ByteView algorithm, const RPBEParameter& parameters);
    static int macIterationsOf(const RMacData& macData);
    int spend(int iterations);
    int afterOpening(int result);
    int readContentInfo(ByteView der);
    int readEncryptedContent(ByteView der);
    int readBags(ByteView der, const BagSteps& steps, ByteView algorithm);
    int readLocalKeyId(RSafeBag& bag, const BagSteps& steps, ByteString& localKeyId);
    int ProcessData(ByteView bagType, ByteView bagValue, ByteView localKeyId, ByteView openedKey = {});
    int fileCertificate(ByteView bagValue, ByteView localKeyId);
    int fileCrl(ByteView bagValue);
    int fileInPair(ByteView localKeyId, ByteString PKCS12Key::*half, ByteView value, ByteView openedKey = {});
    int pairByKey();
    int encryptKeysInTheClear();

    int failTooManyPairs(Site site = {});

    ByteString m_bsPassword;
    KeyForm m_keyForm;
    /// What the read under way may still spend on key derivation.
    long long m_nIterationsLeft = 0;
    bool m_bOpened = false;
    std::vector<PKCS12Key> m_pPKCS12Key;
    /// X.509 certificates as they are; WTLS certificates that were read, inside an OCTET STRING.
    ASN1Sequence m_pASNOtherCert;
    ASN1Sequence m_pASNCrl;
    // Reading a file replaces these by its own.
    ByteString m_bsCertAlgorithm{oid::kPbeWithShaAnd40BitRc2Cbc};
    ByteString m_bsKeyAlgorithm{oid::kPbeWithShaAnd3KeyTripleDesCbc};
};

}  // namespace Halyard
