/*
 * Builds a CMP request in m_pPKIMessage from the names, nonces, algorithms and keys of the shared
 * store. A builder starts an empty message, draws the sender nonce, has the header made, and then
 * protects the message or exports its ProtectedPart. In the second case compose() puts the
 * signature into that same m_pPKIMessage, so nothing may restart or change it in between.
 */
#include "NvProcess/cmp/CmpRequestBase.h"

#include "ASN1Pkix/cmp/RProtectedPart.h"
#include "NvCrypto/NvRandom.h"
#include "NvProcess/cert/PCertUtil2.h"
#include "NvProcess/cmp/PPKIHeader.h"
#include "NvProcess/cmp/PPKIProtection.h"

namespace Halyard {

namespace {

constexpr int kNonceLength = 128;

}  // namespace

void CmpRequestBase::startMessage(const char* method) {
    enterGetter(method);
    m_pPKIMessage = RPKIMessage();
}

// The nonce is kept in the store because makeHeader() copies it from there, so it has to be drawn
// first, and because an answer is later matched against it.
int CmpRequestBase::drawSenderNonce(int step, Site site) {
    NvRandom random;
    const int result = random.GenerateRandom(alg::kRandom, kNonceLength, m_store.m_bsSenderNonce);
    return result == 0 ? 0 : fail(step, "random", random, site);
}

int CmpRequestBase::makeHeader(const HeaderFields& fields, const HeaderSteps& steps, Site site) {
    PPKIHeader header;
    if (header.setSenderInfo(m_store.m_bsSenderName, fields.senderKID, m_store.m_bsSenderNonce) != 0) {
        return fail(steps.sender, "pkiHeader", header, site);
    }
    if (header.setRecipientInfo(m_store.m_bsRecipientName, {}, fields.recipNonce) != 0) {
        return fail(steps.recipient, "pkiHeader", header, site);
    }
    // The algorithm must be in the header before protecting, since the protection covers the
    // header. A caCode of 0 still counts as given: value_or() falls back to the store's code only
    // when the field is unset.
    if (fields.signerCert) {
        PCertUtil2 certUtil;
        const ByteString& publicKeyInfo = certUtil.getSubjectPublicKeyInfo(*fields.signerCert);
        if (certUtil.status() != 0) return fail(steps.signerKey, "certUtil", certUtil, site);
        if (header.setProtectionAlg_SIGN(publicKeyInfo, m_store.m_nHashAlg) != 0) {
            return fail(steps.signature, "pkiHeader", header, site);
        }
    } else if (header.setProtectionAlg_PBM(m_store.m_nHashAlg, fields.caCode.value_or(m_store.m_nCACode)) != 0) {
        return fail(steps.mac, "pkiHeader", header, site);
    }
    // Only here does the header reach m_pPKIMessage; a failure above leaves the message without
    // it.
    return header.setPKIHeader(m_pPKIMessage) == 0 ? 0 : fail(steps.time, steps.timeLabel, header, site);
}

const ByteString& CmpRequestBase::protectWithSecret(ByteView secret, int step, Site site) {
    return protect(secret, {}, step, site);
}

const ByteString& CmpRequestBase::protectWithKey(PCMPCodeBase::KeyGetter getKey, ByteView cert, Site site) {
    ByteString key;
    (m_store.*getKey)(key);  // a missing key is left to fail in signing
    return protect(key, cert, 2, site);
}

const ByteString& CmpRequestBase::protect(ByteView secretOrKey, ByteView cert, int step, Site site) {
    PPKIProtection protection;
    if (protection.genPKIProtection(m_pPKIMessage, secretOrKey, cert) != 0) {
        return failResult(step, "pkiProtection", protection, site);
    }
    return m_bsResult = m_pPKIMessage.takeASN1Object();
}

const ByteString& CmpRequestBase::protectedPart() {
    // Only header and body are encoded here, and m_pPKIMessage stays as it is for compose().
    return m_bsResult = RProtectedPart(m_pPKIMessage).takeASN1Object();
}

const ByteString& CmpRequestBase::compose(ByteView signature, Site site) {
    enter(site.function);
    m_pPKIMessage.setProtection(signature);
    m_bsResult = m_pPKIMessage.takeASN1Object();
    return m_pPKIMessage.status() == 0 ? m_bsResult : failResult(1, "m_pPKIMessage", m_pPKIMessage, site);
}

}  // namespace Halyard
