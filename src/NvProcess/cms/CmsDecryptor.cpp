#include "NvProcess/cms/CmsDecryptor.h"

#include <algorithm>

#include "ASN1Pkix/cms/RKeyTransRecipientInfo.h"
#include "ASN1Pkix/keys/RRC2_CBC_Parameter.h"
#include "ASN1Pkix/keys/RRSAES_OAEP_params.h"
#include "NvCrypto/NvEncrypt.h"
#include "NvCrypto/NvMac.h"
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
        m_bsIV = rc2.m_iv.getValue();
    } else {
        ASN1OctetString iv;
        if (iv.fromASN1Object(parameters, Copy::No) != 0) return fail(sites.parameters, sites.parametersLabel, iv);
        m_bsIV = iv.getValue();
    }

    PAlgorithmUtil algorithms;
    if (algorithms.oid2code(algorithm, m_nSymmetricAlg, &m_nEncryptionMode, rc2Version) != 0) {
        return fail(sites.algorithm, "algUtil", algorithms);
    }
    return 0;
}

bool CmsDecryptor::decrypt(NvEncrypt& engine, ByteView ciphertext, ByteString& plaintext) const {
    // The IV of a block cipher in CBC, CFB or OFB is one block, no more and no less (RFC 3370, 5.1; RFC 3565, 4.1;
    // RFC 4010, 3). One of another length, however long, is refused as a wrong key is, here after the same work and not
    // sooner, so that the refusal tells nothing that a wrong key would not.
    const size_t block = NvEncrypt::blockLength(m_nSymmetricAlg);
    const bool wantsIv = m_nEncryptionMode != mode::kEcb && block != 0;
    if (!wantsIv || m_bsIV.size() == block) {
        return engine.DecryptData({m_nSymmetricAlg, m_nEncryptionMode}, m_bsKey, m_bsIV, ciphertext, plaintext) == 0;
    }
    ByteString discarded;
    engine.DecryptData({m_nSymmetricAlg, m_nEncryptionMode}, m_bsKey, ByteString::zeros(block), ciphertext, discarded);
    plaintext.clear();
    return false;
}

int CmsDecryptor::readKeyTransport(RKeyTransRecipientInfo& recipient, int firstSite) {
    m_bsEncryptedKey = recipient.getEncryptedKey();
    RAlgorithmIdentifier& algorithm = recipient.m_keyEncryptionAlgorithm;
    m_keyTransport = {.oaep = algorithm.getAlgorithm() == oid::kRsaesOaep};
    m_nMaskHash = alg::kSha1;
    if (!m_keyTransport.oaep) return 0;

    RRSAES_OAEP_params parameters;
    if (parameters.fromASN1Object(algorithm.getParameters(), Copy::No) != 0) {
        return fail(firstSite, "rsaesOAEPParams", parameters);
    }
    PAlgorithmUtil algorithms;
    if (parameters.has(RRSAES_OAEP_params::kHasHashAlgorithm) &&
        algorithms.parseHashAlgID(parameters.m_hashAlgorithm, m_keyTransport.hash) != 0) {
        return fail(firstSite + 1, "algUtil", algorithms);
    }
    if (!parameters.has(RRSAES_OAEP_params::kHasMaskGenAlgorithm)) return 0;
    // MGF1 names its hash in its parameters (RFC 8017, B.2.1).
    RAlgorithmIdentifier maskHash;
    if (maskHash.fromASN1Object(parameters.m_maskGenAlgorithm.getParameters(), Copy::No) != 0) {
        return fail(firstSite + 1, "maskGenAlgorithm", maskHash);
    }
    return algorithms.parseHashAlgID(maskHash, m_nMaskHash) == 0 ? 0 : fail(firstSite + 1, "algUtil", algorithms);
}

int CmsDecryptor::recoverKey(ByteView privateKey) {
    m_bsKey.clear();
    // The engine's OAEP hashes the label and MGF1 with one function, so an envelope that names two is none that it can
    // open. The names are public: refusing them says nothing of the block.
    if (m_keyTransport.oaep && m_nMaskHash != m_keyTransport.hash) {
        return fail(kTwoOaepHashes, "maskGenAlgorithm", "RSAES-OAEP whose MGF1 hash is not its hash is not supported.");
    }
    if (PPrivateKey().decoySecret(privateKey, m_decoySecret) != 0) m_decoySecret.clear();
    if (m_bsEncryptedKey.empty()) return 0;
    PPrivateKey key;
    const int result = key.decryptBlock(privateKey, m_bsEncryptedKey, m_bsKey, m_keyTransport);
    return result == 0 ? 0 : fail(result, "privateKey", key);
}

ByteString CmsDecryptor::decoyKey() {
    constexpr int kSecretLength = 32;
    constexpr size_t kAnyLength = 16;  // for a cipher that takes a key of any length
    if (m_decoySecret.empty()) {
        ByteString drawn;
        if (NvRandom().GenerateRandom(alg::kRandom, kSecretLength, drawn) != 0 || drawn.size() != kSecretLength)
            return {};
        m_decoySecret = std::move(drawn);
    }
    ByteString mac;
    NvMac().GenerateMAC(alg::kHmacSha256, m_decoySecret, m_bsEncryptedKey, mac);
    const size_t length = NvEncrypt::keyLength(m_nSymmetricAlg);
    return ByteString(mac.view().first(std::min(mac.size(), length == 0 ? kAnyLength : length)));
}

bool CmsDecryptor::keepUntestedKey() {
    // Derived whether it is needed or not, so that both roads take as long.
    ByteString decoy = decoyKey();
    if (decoy.empty()) {
        m_bsKey.clear();
        return false;
    }
    const size_t length = NvEncrypt::keyLength(m_nSymmetricAlg);
    if (length == 0 ? m_bsKey.empty() : m_bsKey.size() != length) m_bsKey = std::move(decoy);
    return true;
}

int CmsDecryptor::decryptWithRecoveredKey(ByteView ciphertext, ByteString& content, int site, const char* what) {
    if (!keepUntestedKey()) return fail(kNoRandom, "random", "No decoy secret could be drawn.");
    NvEncrypt engine;
    ByteString plaintext;
    if (!decrypt(engine, ciphertext, plaintext)) return fail(site, what, "Content decryption failed.");
    content = std::move(plaintext);
    return 0;
}

}  // namespace Halyard
