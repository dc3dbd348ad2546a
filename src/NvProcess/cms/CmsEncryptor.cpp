/*
 * Builds the encrypting half shared by the message builders: it draws or checks the content key
 * and IV, describes and encrypts the content, and wraps the content key for an RSA recipient. All
 * of it works on the inherited cipher, mode, key and IV, so these must stay the same from the
 * first wrapped key to the encryption of the content. Failures go through fail with a site number,
 * which several methods take from their caller so that each builder keeps its own numbering.
 */
#include "NvProcess/cms/CmsEncryptor.h"

#include "ASN1/ASN1Null.h"
#include "ASN1Pkix/cms/REncryptedContentInfo.h"
#include "ASN1Pkix/cms/RKeyTransRecipientInfo.h"
#include "ASN1Pkix/keys/RRSAES_OAEP_params.h"
#include "ASN1Pkix/x509/RSubjectPublicKeyInfo.h"
#include "NvCrypto/NvEncrypt.h"
#include "NvCrypto/NvRandom.h"
#include "NvProcess/cert/PAlgorithmUtil.h"
#include "NvProcess/keys/PPublicKey.h"
#include "Util/Format.h"

namespace Halyard {

CmsEncryptor::CmsEncryptor(const char* className, int cipher) : CmsBase(className) {
    m_nSymmetricAlg = cipher;
    m_nEncryptionMode = mode::kCbc;
}

// A key length of zero is how an unknown cipher shows itself, so it is tested before anything is
// drawn. The IV is drawn for ECB too, where hasExactLengths ignores it.
int CmsEncryptor::drawKey(const char* cipherLabel) {
    const int keyLength = static_cast<int>(NvEncrypt::keyLength(m_nSymmetricAlg));
    const int ivLength = static_cast<int>(NvEncrypt::blockLength(m_nSymmetricAlg));
    if (keyLength == 0) return fail(1, cipherLabel, "Unknown symmetric algoritm.");

    NvRandom random;
    if (random.GenerateRandom(alg::kRandom, keyLength, m_bsKey) == 0 &&
        random.GenerateRandom(alg::kRandom, ivLength, m_bsIV) == 0) {
        return 0;
    }
    // The key may have been drawn before the IV failed. Left in place, it would make a caller that
    // tests m_bsKey.empty(), as PEnvelopedData::addRecipient does, skip the next draw.
    m_bsKey.clear();
    m_bsIV.clear();
    return fail(1, "random", random);
}

// For SEED in CBC mode both lengths must be 16 octets, so a key of 24 gives false; in ECB mode
// only the key counts.
bool CmsEncryptor::hasExactLengths() const {
    return m_bsKey.size() == NvEncrypt::keyLength(m_nSymmetricAlg) &&
           (m_nEncryptionMode == mode::kEcb || m_bsIV.size() == NvEncrypt::blockLength(m_nSymmetricAlg));
}

int CmsEncryptor::describeContent(REncryptedContentInfo& info, Failure type, Failure algorithm) {
    if (info.setContentType(m_bsContentType) != 0) return fail(type.site, type.what, info);

    // These two have an identifier for CBC alone, which PAlgorithmUtil gives whatever the mode.
    const bool cbcOnly = m_nSymmetricAlg == alg::kTripleDes || m_nSymmetricAlg == alg::kRc2_40;
    // Tested before the identifier is made: Triple DES in ECB mode would otherwise be announced as
    // CBC, and a reader would decrypt it wrongly.
    if (cbcOnly && m_nEncryptionMode != mode::kCbc) {
        return fail(algorithm.site, algorithm.what, formatText("The nMode(%d) is not supported.", m_nEncryptionMode));
    }
    PAlgorithmUtil algorithms;
    if (algorithms.makeSymmetricAlgID(m_nSymmetricAlg, m_nEncryptionMode, m_bsIV, info.m_contentEncryptionAlgorithm)) {
        return fail(algorithm.site, algorithm.what, algorithms);
    }
    return 0;
}

bool CmsEncryptor::encrypt(NvEncrypt& engine, ByteView plaintext, ByteString& ciphertext) const {
    return engine.EncryptData({m_nSymmetricAlg, m_nEncryptionMode}, m_bsKey, m_bsIV, plaintext, ciphertext) == 0;
}

// `info` gets its ciphertext only when encryption succeeds.
bool CmsEncryptor::encryptContent(NvEncrypt& engine, REncryptedContentInfo& info) const {
    ByteString ciphertext;
    if (!encrypt(engine, m_bsContent, ciphertext)) return false;
    info.setEncryptedContent(std::move(ciphertext));
    return true;
}

int CmsEncryptor::requireRsaKey(RSubjectPublicKeyInfo& key) {
    const ByteString& algorithm = key.m_algorithm.getAlgorithm();
    if (algorithm == oid::kRsaEncryption) return 0;
    return fail(9, "bsPubKeyAlg", formatText("Invalid keyEncryptionAlgorithm (%s).", algorithm.c_str()));
}

// Wraps m_bsKey, which must be set by now. The algorithm is written before the encryption is
// tried, so a failure leaves `recipient` half filled and the caller must drop it.
int CmsEncryptor::transportKey(RSubjectPublicKeyInfo& key, EncryptionScheme scheme, RKeyTransRecipientInfo& recipient,
                               int site) {
    if (!scheme.oaep) {
        recipient.m_keyEncryptionAlgorithm.setAlgorithm(oid::kRsaEncryption);
        recipient.m_keyEncryptionAlgorithm.setParameters(ASN1Null().toASN1Object());
    } else if (const int failed = describeOaep(scheme.hash, recipient)) {
        return failed;
    }

    PPublicKey publicKey;
    ByteString encryptedKey;
    if (publicKey.encrypt(key.toASN1Object(), m_bsKey, encryptedKey, scheme) != 0) {
        return fail(site, "bsPublickeyInfo", publicKey);
    }
    recipient.setEncryptedKey(encryptedKey);
    return 0;
}

int CmsEncryptor::describeOaep(int hash, RKeyTransRecipientInfo& recipient) {
    // The one digest identifier serves as the hash and as the parameter of MGF1, so the two always
    // agree; CmsDecryptor::recoverKey refuses a block whose two hashes differ.
    PAlgorithmUtil algorithms;
    RAlgorithmIdentifier digest;
    if (makeNullDigestAlgID(algorithms, hash, digest) != 0) return fail(11, "algUtil", algorithms);
    RAlgorithmIdentifier mask;
    mask.setAlgorithm(oid::kMgf1);
    mask.setParameters(digest.toASN1Object());

    RRSAES_OAEP_params parameters;
    parameters.setHashAlgorithm(digest);
    parameters.setMaskGenAlgorithm(mask);
    recipient.m_keyEncryptionAlgorithm.setAlgorithm(oid::kRsaesOaep);
    recipient.m_keyEncryptionAlgorithm.setParameters(parameters.toASN1Object());
    return 0;
}

}  // namespace Halyard
