#include "NvProcess/keys/PCryptUtil.h"

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/cmp/REncryptedValue.h"
#include "ASN1Pkix/cmp/RProofOfPossession.h"
#include "ASN1Pkix/keys/RRSAPublicKey.h"
#include "ASN1Pkix/x509/RCertificate.h"
#include "NvCrypto/NvEncrypt.h"
#include "NvCrypto/NvRandom.h"
#include "NvCrypto/NvSign.h"
#include "NvProcess/cert/PAlgorithmUtil.h"
#include "NvProcess/cert/PPublicKeyUtil.h"
#include "NvProcess/keys/KeyTypes.h"
#include "NvProcess/keys/PPrivateKey.h"
#include "NvProcess/keys/PPrivateKeyUtil.h"
#include "NvProcess/keys/PPublicKey.h"
#include "Util/Deployment.h"

namespace Halyard {
namespace {

constexpr int kSessionKeyLength = 8;

/// The rfc822Name of a requester that has no name yet.
constexpr char kAnonymousSender[] = " ";

constexpr char kNotTheCertificatesKey[] = "The private key does not belong to the certificate.";

/// Whether the public values that a key file holds are the certificate's, by isSamePublicKey's rule: an RSA key's n
/// and e, a KCDSA key's p, q, g and y, however each is spelt.
bool holdsCertifiedValues(PPublicKeyUtil& keyFile, RSubjectPublicKeyInfo& certified) {
    ByteString held;
    return keyFile.makePublicKeyInfo(held) == 0 && isSamePublicKey(held, certified.toASN1Object());
}

}  // namespace

PCryptUtil::PCryptUtil() : ProcessBase("PCryptUtil") {}

PCryptUtil::~PCryptUtil() = default;

int PCryptUtil::makeEncryptedValue(int generator, int cipher, ByteView publicKeyInfo, ByteView data,
                                   Result& encrypted) {
    enter();
    ByteString& key = encrypted.sessionKey;
    ByteString ciphertext;
    if (NvRandom().GenerateRandom(generator, kSessionKeyLength, key) != 0 ||
        NvEncrypt().EncryptData({cipher, mode::kOfb}, key, deployment::kEncryptedValueIv, data, ciphertext) != 0) {
        return fail(1, "nvEncrypt", "Data encryption error.");
    }

    PPublicKey publicKey;
    ByteString wrappedKey;
    if (publicKey.encrypt(publicKeyInfo, key, wrappedKey) != 0) return fail(2, "publicKey", publicKey);

    REncryptedValue value;
    value.setEncSymmKey(wrappedKey);
    value.setEncValue(ciphertext);
    encrypted.value = value.takeASN1Object();
    return 0;
}

int PCryptUtil::decryptEncryptedValue(const CipherCodes& cipher, ByteView privateKeyInfo, ByteView der,
                                      Result& decrypted) {
    enter();
    REncryptedValue value;
    if (value.fromASN1Object(der, Copy::No) != 0) return fail(1, "encValue", value);
    if (!value.has(REncryptedValue::kHasEncSymmKey)) return fail(6, "encValue", "Symmetric key is not exist.");
    const ByteView wrappedKey = value.getEncSymmKey();
    if (value.status() != 0) return fail(2, "encValue", value);

    PPrivateKey privateKey;
    ByteString& key = decrypted.sessionKey;
    if (privateKey.decrypt(privateKeyInfo, wrappedKey, key) != 0) return fail(3, "privateKey", privateKey);
    if (key.empty()) return fail(4, "bsSymmetricKey", "Decrypted symmetric key lenth is none.");

    const char* iv = cipher.algorithm == alg::kSeed ? deployment::kEncryptedValueSeedIv : deployment::kEncryptedValueIv;
    if (NvEncrypt().DecryptData(cipher, key, iv, value.getEncValue(), decrypted.value) != 0) {
        return fail(5, "pEncrypt", "EncryptedValue decryption is failed.");
    }
    return 0;
}

int PCryptUtil::makePOP(ByteView privateKeyInfo, ByteView publicKeyInfo, ByteView certRequest, ByteString& pop,
                        int hash) {
    enter();
    ByteString toBeSigned, keyAlgorithm;
    if (makeTBSDataForPOP(publicKeyInfo, certRequest, toBeSigned) != 0) return fail(7, "this", *this);
    if (const int site = readKeyAlgorithm(publicKeyInfo, keyAlgorithm)) return site;
    if (hash == 0) hash = keyAlgorithm == oid::kKisaEcPublicKey ? alg::kHas160 : alg::kSha1;
    if (const int site = setSignatureAlgorithm(keyAlgorithm, hash)) return site;

    PPrivateKey privateKey;
    ByteString signature;
    const auto publicKey = PublicKeySource::publicKeyInfo(publicKeyInfo);
    if (privateKey.genSignature(privateKeyInfo, {hash}, toBeSigned, signature, publicKey) != 0) {
        return fail(9, "privateKey", privateKey);
    }
    return encodePOP(signature, pop);
}

int PCryptUtil::makeTBSDataForPOP(ByteView publicKeyInfo, ByteView certRequest, ByteString& toBeSigned) {
    const MethodScope scope(*this);
    m_pPopSignKey = std::make_unique<RPOPOSigningKey>();
    if (!certRequest.empty()) {
        toBeSigned = certRequest;
        return 0;
    }

    RGeneralName sender;
    sender.setRFC822Name(kAnonymousSender);
    RPOPOSigningKeyInput input;
    input.setSender(sender);
    if (input.setPublicKey(publicKeyInfo) != 0) return fail(4, "popSKInput", input);
    if (m_pPopSignKey->setPOPOSigningKeyInput(input) != 0) return fail(5, "m_pPopSignKey", *m_pPopSignKey);
    toBeSigned = input.takeASN1Object();
    return 0;
}

int PCryptUtil::composePOP(ByteView publicKeyInfo, int hash, ByteView signature, ByteString& pop) {
    enter();
    if (!m_pPopSignKey) return fail(10, "m_pPopSignKey", "First use makeTBSDataForPOP.");
    ByteString keyAlgorithm;
    if (const int site = readKeyAlgorithm(publicKeyInfo, keyAlgorithm)) return site;
    if (const int site = setSignatureAlgorithm(keyAlgorithm, hash)) return site;
    return encodePOP(signature, pop);
}

int PCryptUtil::verifyKeyPairsWithCert(ByteView cert, ByteView privateKeyInfo) {
    enter();
    PPrivateKeyUtil key;
    if (key.parsePriKeyInfo(privateKeyInfo) != 0) return fail(1, "privateKeyInfo", key);
    RCertificate certificate;
    if (certificate.fromASN1Object(cert, Copy::No) != 0) return fail(kUnreadableCert, "cert", certificate);
    if (!ASN1Object::isOneElement(cert)) return fail(kUnreadableCert, "cert", "Octets follow the Certificate.");
    RSubjectPublicKeyInfo& certified = certificate.m_tbsCertificate.m_subjectPublicKeyInfo;
    const ByteString certifiedAlgorithm(certified.m_algorithm.getAlgorithm());
    if (certified.status() != 0) return fail(kUnreadablePublicKey, "pubKeyInfo", certified);

    // An RSA key names its public half (RFC 8017, A.1.2); a faulty rest of such a key gives no signature, since the
    // engine checks each private operation with the public exponent. A KCDSA PrivateKeyInfo carries x alone (RFC 5208
    // has no place for y), so y = g^(1/x) mod p is worked out once and compared: a third of a signature and its check.
    if (key.m_bsAlgorithm == oid::kRsaEncryption) {
        if (key.parseRSAPriKey(key.m_bsPrivateKey) != 0) return fail(1, "rsaPrivateKey", key);
        if (certifiedAlgorithm != oid::kRsaEncryption) return fail(kForeignKey, "cert", kNotTheCertificatesKey);
        RRSAPublicKey published;
        if (published.fromASN1Object(certified.getSubjectPublicKey(), Copy::No) != 0)
            return fail(kUnreadablePublicKey, "rsaPublicKey", published);
        const ByteView modulus = published.getModulus();
        const ByteView exponent = published.getPublicExponent();
        if (published.status() != 0 || modulus.empty()) return fail(kUnreadablePublicKey, "rsaPublicKey", published);
        PPublicKeyUtil keyFile;
        keyFile.setRSAAlgorithm();
        keyFile.setRSAPubKey(key.getModulus(), key.getPublicExponent());
        if (!holdsCertifiedValues(keyFile, certified)) return fail(kForeignKey, "cert", kNotTheCertificatesKey);
        // A pair whose public exponent no public operation takes is no pair (one longer than 33 bits, say). A modulus
        // of a size that the engine does not take is the signer's to name as unsupported.
        if (!NvSign::isTakenRsaPublicExponent(exponent)) {
            return fail(3, "rsaPublicKey", "The RSA public key of the certificate is not one that is taken.");
        }
        return 0;
    }
    if (!isKcdsaKey(key.m_bsAlgorithm)) return fail(1, "privateKeyInfo", "Only RSA and KCDSA keys sign.");
    if (!isKcdsaKey(certifiedAlgorithm)) return fail(kForeignKey, "cert", kNotTheCertificatesKey);
    // y is the whole of the subjectPublicKey, in whole octets: a certificate whose key does not read to its end is no
    // holder's, whatever x gives.
    ASN1Integer y;
    const ByteView publicValue = certified.getSubjectPublicKey();
    if (certified.status() != 0 || y.fromWholeASN1Object(publicValue, Copy::No) != 0 || y.isNegative())
        return fail(kUnreadablePublicKey, "pubKeyInfo", "The certificate's KCDSA public key does not read to its end.");
    // The domain is as much the key as y is: an x' under g' = y^x' mod p gives the certificate's y from the same p and
    // q, and signs nothing that verifies under the certificate. So the key file's p, q and g are the certificate's
    // before x is held against y.
    PPublicKeyUtil keyFile;
    keyFile.m_algOid = key.m_bsAlgorithm;
    keyFile.m_algParams = key.m_bsParameters;
    keyFile.m_pubKey = publicValue;
    if (!holdsCertifiedValues(keyFile, certified)) return fail(kForeignKey, "cert", kNotTheCertificatesKey);
    PPrivateKey privateKey;
    const int result = privateKey.checkPublicValue(privateKeyInfo, PublicKeySource::certificate(cert));
    if (result == PPrivateKey::kPairMismatch) return fail(kForeignKey, "privateKey", privateKey);
    return result == 0 ? 0 : fail(1, "privateKey", privateKey);
}

int PCryptUtil::readKeyAlgorithm(ByteView publicKeyInfo, ByteString& algorithm) {
    RSubjectPublicKeyInfo info;
    if (info.fromASN1Object(publicKeyInfo, Copy::No) != 0) return fail(7, "pubKeyInfo", info);
    algorithm = info.m_algorithm.getAlgorithm();
    return 0;
}

int PCryptUtil::setSignatureAlgorithm(ByteView keyAlgorithm, int hash) {
    PAlgorithmUtil algUtil;
    RAlgorithmIdentifier algorithm;
    if (algUtil.makeSignAlgID(keyAlgorithm, hash, algorithm) != 0) return fail(8, "algUtil", algUtil);
    if (m_pPopSignKey->setAlgorithmIdentifier(algorithm) != 0) return fail(8, "m_pPopSignKey", *m_pPopSignKey);
    return 0;
}

int PCryptUtil::encodePOP(ByteView signature, ByteString& pop) {
    m_pPopSignKey->m_signature.setBitString(signature);
    RProofOfPossession proof;
    if (proof.setSignature(*m_pPopSignKey) != 0) return fail(10, "pop", proof);
    pop = proof.takeASN1Object();
    return proof.status() == 0 ? 0 : fail(11, "pop", proof);
}

}  // namespace Halyard
