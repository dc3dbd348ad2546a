#include "NvProcess/cmp/PGeneralResProcess.h"

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/cmp/RErrorMsgContent.h"
#include "ASN1Pkix/cmp/RGenMsgContent.h"
#include "ASN1Pkix/cmp/RPKIMessage.h"
#include "NvProcess/cert/PGeneralNameUtil.h"
#include "NvProcess/cmp/PPKIHeader.h"
#include "NvProcess/cmp/PPKIProtection.h"
#include "Util/Format.h"
#include "Util/Log.h"
#include "Util/Text.h"

namespace Halyard {

int PGeneralResProcess::processGENP(ByteView der) {
    enter();
    resetCaEnvInfo();
    RPKIMessage message;
    if (message.fromASN1Object(der, Copy::No) != 0) return fail(1, "pkiMessage", message);
    RPKIHeader& header = message.m_header;

    PGeneralNameUtil nameUtil;
    GeneralNameText sender;
    if (nameUtil.parseGeneralName(header.m_sender.m_alternative, sender) != 0) return fail(2, "genNameUtil", nameUtil);
    m_store.m_bsRecipientName = sender.value;
    takeSenderNonce(header);
    // Without our nonce, a genp that the authority once gave for another genm would serve again (RFC 4210, 5.1.1).
    if (!header.has(RPKIHeader::kHasRecipNonce)) return fail(3, "genNameUtil", "The RecipNonce does not exist.");
    if (answersAnother(header)) {
        return fail(3, "genNameUtil", "The RecipNonce is different from SenderNonce correspondeing genm message.");
    }

    const RPKIBody& body = message.m_body;
    if (body.m_ucBitMask == RPKIBody::kError) {
        if (const int step = readError(body.m_content)) return step;
        // Under a MAC an error message is a refusal as it stands. In a key update one that anyone could send would
        // tell the caller that the authority refused.
        if (PPKIHeader::isAnonymous(m_store.m_bsSenderName)) return 0;
        ByteString signer;
        return requireTrustedSignature(message, m_trust, m_known, kUnsigned, kUnverified, signer);
    }
    if (body.m_ucBitMask != RPKIBody::kGenp) {
        return fail(9, "pPKIBody", formatText("Type(%u) is unknown PKI Body type.", body.m_ucBitMask));
    }
    m_bsFreeText = foreignText(header.m_freeText.getUTF8String(0).text());
    if (const int step = readCertificates(body.m_content)) return step;
    return checkProtection(message);
}

void PGeneralResProcess::resetCaEnvInfo() {
    m_nPKIStatus = 0;
    m_bsFreeText.clear();
    m_nPasswdLen = m_nPasswdNumLen = 0;
    m_bAllowSuspend = false;
    m_bsDirServerAddr.clear();

    m_store.m_ucKmKeyGen = m_store.m_ucKeyUpdate = true;
    m_store.m_ucKmKeyBackup = false;
    m_store.m_bsCaCert.clear();
    m_store.m_bsCaPubKeyInfo.clear();
    if (m_store.m_nCACode >= cacode::kCa1 && m_store.m_nCACode <= cacode::kCa4) {
        m_store.m_bsGenCert = m_store.m_nCACode <= cacode::kCa2 ? PCMPCodeBase::kBoth : PCMPCodeBase::kSignOnly;
        m_store.m_bsAlgName = keyname::kRsa;
    }
}

int PGeneralResProcess::readCertificates(ByteView content) {
    RGenMsgContent items;
    if (items.fromASN1Object(content, Copy::No) != 0) return fail(4, "genMsgContent", items);
    const bool oneCertForBoth = m_store.m_nCACode == cacode::kCa2 || m_store.m_nCACode == cacode::kCa4;
    for (const ByteView element : items) {
        RInfoTypeAndValue item;
        if (item.fromASN1Object(element, Copy::No) != 0) return fail(5, "infoTypeAndValue", item);
        if (!item.has(RInfoTypeAndValue::kHasInfoValue)) continue;

        const ByteString& type = item.m_infoType.getOID();
        if (type == oid::kItCaProtEncCert) {
            m_store.m_bsCaCert = item.m_infoValue;
            if (m_store.parseCaCert() != 0) return fail(6, "m_pCMPCodeBase", m_store);
            if (oneCertForBoth) m_store.m_bsCaEncCert = item.m_infoValue;
        } else if (type == oid::kItCaVidEncCert) {
            m_store.m_bsCaEncCert = item.m_infoValue;
        }
    }
    return 0;
}

int PGeneralResProcess::checkProtection(RPKIMessage& message) {
    if (PPKIHeader::isAnonymous(m_store.m_bsSenderName)) {
        return requireProtection(message, ProtectionKey::secret(m_store.m_bsAuthCode), kUnverified, kUnverified);
    }
    // In a key update the settings decide where keys and identity data go, so the answer must be signed, by the key
    // of the certificate that it carries; whether that certificate speaks for the authority is the caller's to judge.
    return requireProtection(message, ProtectionKey::publicKeyInfo(m_store.m_bsCaPubKeyInfo), kUnsigned, kUnverified);
}

int PGeneralResProcess::readError(ByteView content) {
    RErrorMsgContent error;
    if (error.fromASN1Object(content, Copy::No) != 0) return fail(8, "errorMsgContent", error);
    RPKIStatusInfo& status = error.m_pKIStatusInfo;
    // Anyone can send an error message, so it must never pass for a genp.
    const int claimed = status.m_status.getIntValue();
    m_nPKIStatus = claimed == RPKIStatusInfo::kGranted ? RPKIStatusInfo::kRejection : claimed;
    m_bsFreeText = foreignText(status.m_statusString.getUTF8String(0).text());
    m_nFailInfo = status.getFailInfo();
    return 0;
}

}  // namespace Halyard
