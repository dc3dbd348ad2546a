/*
 * Checks and unpacks the authority's CMP answers. The nonces tie an answer to its exchange, the
 * status goes to m_nPKIStatus and m_bsStatusText, and the protection is verified under a given key
 * or under that of a certificate the caller trusts. Delivered keys and certificates are then
 * decrypted with private keys from m_store, whose m_bsSenderNonce must still be the one sent in
 * the request. A nonzero return is a step number, often chosen by the caller so that it fits its
 * own sequence.
 */
#include "NvProcess/cmp/CmpResponseBase.h"

#include <algorithm>
#include <utility>

#include "ASN1Pkix/cmp/RCertifiedKeyPair.h"
#include "ASN1Pkix/cmp/RErrorMsgContent.h"
#include "ASN1Pkix/cmp/RPKIMessage.h"
#include "ASN1Pkix/cmp/RPKIStatusInfo.h"
#include "ASN1Pkix/x509/RCertificate.h"
#include "NvProcess/cert/PCertUtil2.h"
#include "NvProcess/cmp/PPKIProtection.h"
#include "NvProcess/keys/PCryptUtil.h"
#include "Util/ByteBuilder.h"
#include "Util/Log.h"
#include "Util/Text.h"

namespace Halyard {

int CmpResponseBase::readAnswer(ByteView der, RPKIMessage& message, Site site) {
    // Decoded without copying, so der has to outlive message.
    if (message.fromASN1Object(der, Copy::No) != 0) return fail(1, "pkiMessage", message, site);
    const RPKIHeader& header = message.m_header;

    if (!header.has(RPKIHeader::kHasSenderNonce))
        return fail(3, "m_pCMPCodeBase", "The SenderNonce does not exist.", site);
    // The first answer of an exchange sets the authority's nonce, and later ones have to repeat
    // it. With an empty store the comparison below therefore passes; with a nonce kept from an
    // earlier message, a different one fails with 2.
    if (m_store.m_bsRecipNonce.empty()) m_store.m_bsRecipNonce = header.m_senderNonce.getValue();
    if (header.m_senderNonce.getValue() != m_store.m_bsRecipNonce) {
        return fail(2, "genNameUtil", "The SenderNonce is different from SenderNonce correspondeing genp message.",
                    site);
    }

    // Absence needs its own check, because answersAnother() returns false for a header without a
    // recipNonce.
    if (!header.has(RPKIHeader::kHasRecipNonce))
        return fail(5, "m_pCMPCodeBase", "The RecipNonce does not exist.", site);
    if (answersAnother(header)) {
        return fail(4, "m_pCMPCodeBase", "The RecipNonce is different from SenderNonce correspondeing ir(kur) message.",
                    site);
    }
    return 0;
}

// Unlike readAnswer(), this replaces a nonce already in the store without comparing the two. A
// header without one leaves the stored nonce in place.
void CmpResponseBase::takeSenderNonce(const RPKIHeader& header) {
    if (header.has(RPKIHeader::kHasSenderNonce)) m_store.m_bsRecipNonce = header.m_senderNonce.getValue();
}

bool CmpResponseBase::answersAnother(const RPKIHeader& header) const {
    return header.has(RPKIHeader::kHasRecipNonce) && header.m_recipNonce.getValue() != m_store.m_bsSenderNonce;
}

bool CmpResponseBase::isRefusal(RPKIStatusInfo& status, ByteView introduction) {
    m_nPKIStatus = status.m_status.getIntValue();
    // Every status but kGranted counts as a refusal, even grantedWithMods of RFC 4210. On a grant
    // m_bsStatusText is left as it was.
    if (m_nPKIStatus == RPKIStatusInfo::kGranted) return false;
    ByteBuilder text;
    text += introduction;
    // The authority's texts follow the introduction and each other with no separator, so an
    // introduction should end in its own.
    for (int index = 0; index < status.m_statusString.count(); ++index)
        text += foreignText(status.m_statusString.getUTF8String(index).text());
    m_bsStatusText = text.take();
    return true;
}

int CmpResponseBase::readRefusal(ByteView content, ByteView introduction, int step, Site site) {
    RErrorMsgContent error;
    if (error.fromASN1Object(content, Copy::No) != 0) return fail(step, "errorMsgContent", error, site);
    isRefusal(error.m_pKIStatusInfo, introduction);
    // For a claimed grant isRefusal() has returned before writing any text, so both the status and
    // the text are set here. Without this a caller would see m_nPKIStatus 0 and take the error
    // message for a grant.
    if (m_nPKIStatus == RPKIStatusInfo::kGranted) {
        m_nPKIStatus = RPKIStatusInfo::kRejection;
        m_bsStatusText = introduction;
    }
    return 0;
}

std::vector<ByteString> CmpResponseBase::extraCertsOf(const RPKIMessage& message) {
    std::vector<ByteString> certs;
    if (message.has(RPKIMessage::kHasExtraCerts)) {
        for (const ByteView cert : message.m_extraCerts) certs.emplace_back(cert);
    }
    return certs;
}

// Missing protection and protection that does not verify fail at separate steps, so the caller can
// tell them apart.
int CmpResponseBase::requireProtection(RPKIMessage& message, const ProtectionKey& key, int missingStep, int wrongStep,
                                       Site site) {
    if (!message.has(RPKIMessage::kHasProtection))
        return fail(missingStep, "pkiMessage", "Protection does not exist.", site);
    PPKIProtection protection;
    return protection.verifyPKIProtection(message, key) == 0 ? 0 : fail(wrongStep, "pkiProtection", protection, site);
}

int CmpResponseBase::requireTrustedSignature(RPKIMessage& message, const Trust& trust,
                                             const std::vector<ByteString>& known, int missingStep, int wrongStep,
                                             ByteString& signer, Site site) {
    if (!message.has(RPKIMessage::kHasProtection))
        return fail(missingStep, "pkiMessage", "Protection does not exist.", site);
    std::vector<ByteString> candidates = extraCertsOf(message);
    // The limit bounds the verifications that an answer can cause, and is applied before the
    // caller's own certificates join the list. With 16 extraCerts and 3 known ones, 19 candidates
    // are tried; with 17 extraCerts none is.
    if (candidates.size() > kMaxExtraCerts) {
        return fail(wrongStep, "pkiMessage", "The answer carries more extraCerts than are looked at.", site);
    }
    candidates.insert(candidates.end(), known.begin(), known.end());
    // The protection is verified once a key, however many certificates bring it; each of them is still judged, since
    // one certificate of a key may speak for the authority where another does not (a newWithNew before its
    // newWithOld, RFC 4210, 5.3.13).
    std::vector<std::pair<ByteString, bool>> tried;
    for (const ByteString& cert : candidates) {
        PCertUtil2 reader;
        const ByteString publicKeyInfo = reader.getSubjectPublicKeyInfo(cert);
        // A certificate that cannot be read is skipped, so a stray one does not hide the real
        // signer.
        if (reader.status() != 0) continue;
        // Keys are matched by their encoded bytes: one key in two spellings is simply verified
        // twice.
        const auto seen = std::ranges::find(tried, publicKeyInfo, &std::pair<ByteString, bool>::first);
        const bool verifies = seen != tried.end() ? seen->second : [&] {
            PPKIProtection protection;
            const bool result =
                protection.verifyPKIProtection(message, ProtectionKey::publicKeyInfo(publicKeyInfo)) == 0;
            tried.emplace_back(publicKeyInfo, result);
            return result;
        }();
        // Both conditions are needed: verifying shows only that the key's holder protected the
        // message, while trust ties the certificate to the authority. An empty trust function
        // accepts nothing. signer is written only when both hold.
        if (!verifies || !trust || !trust(cert)) continue;
        signer = cert;
        return 0;
    }
    return fail(wrongStep, "pkiProtection", "No trusted certificate of the authority verifies the protection.", site);
}

// With missingStep 3, a missing private key fails with 3 and one that does not decrypt with 5. key
// is assigned only on success.
int CmpResponseBase::decryptKmKey(RCertifiedKeyPair& pair, ByteString& key, int missingStep, Site site) {
    if (!pair.has(RCertifiedKeyPair::kHasPrivateKey)) {
        return fail(missingStep, "pCertKeyPair", "Private key for key menagement is not in message.", site);
    }
    ByteString signingKey;
    m_store.getSignPrivateKeyInfo(signingKey);  // a missing key is left to fail in decrypting
    PCryptUtil cryptUtil;
    PCryptUtil::Result decrypted;
    if (cryptUtil.decryptEncryptedValue(kUsualCipher, signingKey, pair.m_privateKey.toASN1Object(), decrypted) != 0) {
        return fail(missingStep + 2, "cryptUtil", cryptUtil, site);
    }
    // Decryption can succeed and yield no bytes, which must not be handed on as a key.
    if (decrypted.value.empty()) return fail(missingStep + 2, "cryptUtil", "The private key is empty.", site);
    key = std::move(decrypted.value);
    return 0;
}

int CmpResponseBase::storeKmCert(RCertOrEncCert& cert, const CipherCodes& cipher, int step, Site site) {
    // A certificate sent in the clear is stored directly, and m_bsKmCertSymKey keeps its earlier
    // value.
    if (cert.m_ucBitMask == RCertOrEncCert::kCertificate) {
        m_store.m_bsKmCert = cert.getCertificate();
        return 0;
    }
    ByteString kmKey;
    m_store.getKmPrivateKeyInfo(kmKey);  // a missing key is left to fail in decrypting
    PCryptUtil cryptUtil;
    PCryptUtil::Result decrypted;
    if (cryptUtil.decryptEncryptedValue(cipher, kmKey, cert.m_encryptedCert.toASN1Object(), decrypted) != 0) {
        return fail(step, "cryptUtil", cryptUtil, site);
    }
    // What decrypts is one whole certificate (RFC 4210, 5.3.4): nothing, or a certificate with bytes after it, is
    // no certificate issued.
    RCertificate issued;
    if (!ASN1Object::isOneElement(decrypted.value) || issued.fromASN1Object(decrypted.value, Copy::No) != 0) {
        return fail(step, "encryptedCert", "The decrypted certificate is not one whole certificate.", site);
    }
    // The store changes only after the checks above, so a failed decryption leaves the previous KM
    // certificate and its symmetric key in place.
    m_store.m_bsKmCert = std::move(decrypted.value);
    m_store.m_bsKmCertSymKey = std::move(decrypted.sessionKey);
    return 0;
}

}  // namespace Halyard
