#include "NvProcess/cms/CmsDecryptor.h"

#include "ASN1Pkix/cms/RKeyTransRecipientInfo.h"
#include "ASN1Pkix/keys/RRC2_CBC_Parameter.h"
#include "ASN1Pkix/keys/RRSAES_OAEP_params.h"
#include "NvCrypto/NvEncrypt.h"
#include "NvCrypto/NvRandom.h"
#include "NvProcess/cert/PAlgorithmUtil.h"
#include "NvProcess/keys/PPrivateKey.h"

namespace Halyard {

int CmsDecryptor::readCipher(ByteView algorithm, ByteView parameters, const CipherSites& sites) {
    int rc2Version = 0;
    if (algorithm == oid::kRc2Cbc) {
        RRC2_CBC_Parameter rc2;
        if (rc2.fromASN1Object(parameters, Copy::No) != 0) return fail(sites.rc2Parameters, "rc2CBCParameter", rc2);
        if (rc2.has(RRC2_CBC_Parameter::kHasVersion)) rc2Version = rc2.m_rc2ParameterVersion.getIntValue();
        if (const int site = keepIv(rc2.m_iv.getValue(), sites.rc2Iv, "rc2CBCParameter")) return site;
    } else {
        ASN1OctetString iv;
        if (iv.fromASN1Object(parameters, Copy::No) != 0) return fail(sites.parameters, sites.parametersLabel, iv);
        if (const int site = keepIv(iv.getValue(), sites.iv, sites.parametersLabel)) return site;
    }

    PAlgorithmUtil algorithms;
    if (algorithms.oid2code(algorithm, m_nSymmetricAlg, &m_nEncryptionMode, rc2Version) != 0) {
        return fail(sites.algorithm, "algUtil", algorithms);
    }
    return 0;
}

int CmsDecryptor::keepIv(ByteView iv, int site, const char* what) {
    if (iv.size() > NvEncrypt::kMaxIvLength) return fail(site, what, "The IV is too long.");
    m_bsIV = iv;
    return 0;
}

bool CmsDecryptor::decrypt(NvEncrypt& engine, ByteView ciphertext, ByteString& plaintext) const {
    return engine.DecryptData({m_nSymmetricAlg, m_nEncryptionMode}, m_bsKey, m_bsIV, ciphertext, plaintext) == 0;
}

int CmsDecryptor::recoverKey(RKeyTransRecipientInfo& recipient, ByteView privateKey, int firstSite) {
    RAlgorithmIdentifier& algorithm = recipient.m_keyEncryptionAlgorithm;
    EncryptionScheme scheme{.oaep = algorithm.getAlgorithm() == oid::kRsaesOaep};
    if (scheme.oaep) {
        RRSAES_OAEP_params parameters;
        if (parameters.fromASN1Object(algorithm.getParameters(), Copy::No) != 0) {
            return fail(firstSite, "rsaesOAEPParams", parameters);
        }
        PAlgorithmUtil algorithms;
        if (parameters.has(RRSAES_OAEP_params::kHasHashAlgorithm) &&
            algorithms.parseHashAlgID(parameters.m_hashAlgorithm, scheme.hash) != 0) {
            return fail(firstSite + 1, "algUtil", algorithms);
        }
    }

    m_bsKey.clear();
    PPrivateKey key;
    const int result = key.decrypt(privateKey, recipient.getEncryptedKey(), m_bsKey, scheme);
    return result == 0 || result == PPrivateKey::kDecryptionFailed ? 0 : fail(result, "privateKey", key);
}

ByteString CmsDecryptor::randomKey() const {
    ByteString key;
    NvRandom().GenerateRandom(alg::kRandom, static_cast<int>(NvEncrypt::keyLength(m_nSymmetricAlg)), key);
    return key;
}

void CmsDecryptor::keepUntestedKey() {
    // Drawn whether it is needed or not, so that both roads take as long.
    ByteString decoy = randomKey();
    if (m_bsKey.size() != NvEncrypt::keyLength(m_nSymmetricAlg)) m_bsKey = std::move(decoy);
}

int CmsDecryptor::decryptWithRecoveredKey(ByteView ciphertext, ByteString& content, int site, const char* what) {
    const ByteString decoy = randomKey();  // drawn whether it is needed or not, so that both roads take as long
    const bool hasKey = m_bsKey.size() >= NvEncrypt::keyLength(m_nSymmetricAlg);

    ByteString plaintext;
    const int result = NvEncrypt().DecryptData({m_nSymmetricAlg, m_nEncryptionMode}, hasKey ? m_bsKey : decoy, m_bsIV,
                                               ciphertext, plaintext);
    if (result != 0 || !hasKey) return fail(site, what, "Content decryption failed.");
    content = std::move(plaintext);
    return 0;
}

}  // namespace Halyard
