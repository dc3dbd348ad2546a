/*
 * Decodes a time-stamp response or a bare token, checks it and then answers questions about its
 * fields. A granted response hands its token to parseTimeStampToken, while a refused one ends in
 * readRefusal with the authority's texts and failure bits. checkToken goes from the outer
 * ContentInfo through the SignedData to the TSTInfo, then to the signed attributes and the
 * signer's certificate, and stops at the first failure. m_pTSTInfo stays filled only for a token
 * that passed all of this, and the getters take it as their permission to read.
 */
#include "NvProcess/tsp/PTimeStampResponseProcess.h"

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/name/UDNSettings.h"
#include "ASN1Pkix/tsp/RTimeStampResp.h"
#include "ASN1Pkix/x509/RCertificate.h"
#include "NvProcess/cert/DisplayText.h"
#include "NvProcess/cert/KeyUsage.h"
#include "NvProcess/cert/PCertUtil.h"
#include "NvProcess/cert/PCertUtil2.h"
#include "NvProcess/cert/PExtKeyUsageUtil.h"
#include "Util/Format.h"
#include "Util/Log.h"
#include "Util/Text.h"
#include "Util/UUnicode.h"

namespace Halyard {

int PTimeStampResponseProcess::parseTimeStampResponse(ByteView response, ByteString* token) {
    enter();
    // Cleared before decoding, so that after a malformed or refused response the getters cannot
    // answer from an earlier token.
    m_pTSTInfo.reset();
    RTimeStampResp record;
    if (record.fromASN1Object(response, Copy::No) != 0) return fail(1, "tsResp", record);
    m_nPKIStatus = record.m_status.m_status.getIntValue();
    if (m_nPKIStatus != RPKIStatusInfo::kGranted && m_nPKIStatus != RPKIStatusInfo::kGrantedWithMods) {
        return readRefusal(record.m_status);
    }
    const ByteString& der = record.m_timeStampToken.toASN1Object();
    // The caller gets the token's bytes before they are checked, so they are there with result 2
    // as well; null means that they are not wanted.
    if (token) *token = der;
    const int result = parseTimeStampToken(der);
    // The other codes of checkToken become 2 here, so that a wrong extended key usage (17) and a
    // bad TSTInfo (7) give the caller the same result; only the unsupported key stays distinct.
    return result == 0 || result == kUnsupportedKey ? result : 2;
}

int PTimeStampResponseProcess::readRefusal(RPKIStatusInfo& status) {
    DisplayText texts;
    RPKIFreeText& freeText = status.m_statusString;
    for (int i = 0; i < freeText.count(); ++i) {
        bool converted = false;
        const ByteString& text = freeText.getUTF8String(i, &converted);
        if (freeText.status() != 0) return fail(3, "pkiFreeText", freeText);
        // The authority's words end up in a message: its line breaks are not the library's.
        texts.addEntry({converted ? escapeControls(UUnicode::Unicode2KSC(text).text()) : foreignText(text.text())});
    }
    // Assigned after the loop, so a text that fails leaves this member unassigned. The 0 below
    // means that the refusal was read, not that a stamp was granted.
    m_bsStatusString = texts.take();
    m_nFailInfo = status.getFailInfo();
    return 0;
}

int PTimeStampResponseProcess::parseTimeStampToken(ByteView token) {
    enter();
    const int result = checkToken(token, m_pTSTInfo.emplace());
    if (result != 0) m_pTSTInfo.reset();  // nothing unverified is handed out
    return result;
}

int PTimeStampResponseProcess::checkToken(ByteView token, RTSTInfo& info) {
    RContentInfo wrapper;
    if (wrapper.fromASN1Object(token, Copy::No) != 0) return fail(2, "tsToken", wrapper);
    if (wrapper.getContentType() != oid::kSignedData)
        return fail(3, "m_bsContentType", "contentType is not signedData");
    // A new object for each token, so nothing of an earlier one's signers remains. It stays in the
    // member because getTSACert reads the certificate from it later.
    PSignedDataProcess& signedData = m_signedDataProcess.emplace();
    if (const int result = signedData.parseSignedData(wrapper.getContent())) {
        return fail(result == PSignedDataProcess::kUnsupportedKey ? kUnsupportedKey : 4, "m_signedDataProcess",
                    signedData);
    }

    if (signedData.contentType() != oid::kTstInfo)
        return fail(6, "bsEContentType", "TSTInfo eContentType is not id-ct-TSTInfo");
    if (info.fromASN1Object(signedData.content()) != 0) return fail(7, "m_pTSTInfo", info);
    if (info.m_version.getVersion() != 1) return fail(8, "SignerInfo", "Only support TSTInfo version 1.");
    // A placeholder of zeros is no time at which anything was stamped (RFC 3161, 2.4.2).
    if (!info.m_genTime.m_date) return fail(8, "m_genTime", "The genTime is no date.");
    // The later steps ask for signer 0 alone, which is the whole answer only because any other
    // count ends here.
    if (signedData.getSignerInfoCnt() != 1) {
        return fail(9, "SignerInfo",
                    "The Time-stamp token MUST NOT contain any signatures other than the signature of the TSA.");
    }
    if (const int result = checkSignedAttributes()) return result;
    return checkAuthority(info);
}

/// Their values have been verified with the signature. Without them nothing signed would say that the content is a
/// TSTInfo, or whose certificate is meant.
int PTimeStampResponseProcess::checkSignedAttributes() {
    PSignedDataProcess& signedData = *m_signedDataProcess;
    std::vector<ByteString> types;
    if (signedData.getSignerAttributeTypes(0, types) != 0) return fail(11, "m_signedDataProcess", signedData);
    bool namesType = false;
    bool namesCert = false;
    // Presence alone is decided here, and either version of the signing certificate attribute will
    // do: contentType with signingCertificateV2 passes, contentType alone ends in 12.
    for (const ByteString& type : types) {
        namesType = namesType || type == oid::kContentType;
        namesCert = namesCert || type == oid::kSigningCertificate || type == oid::kSigningCertificateV2;
    }
    if (!namesType || !namesCert)
        return fail(12, "pAttributes", "The contentType and signingCertificate attributes are required.");
    return 0;
}

int PTimeStampResponseProcess::checkAuthority(RTSTInfo& info) {
    const ByteString& signer = m_signedDataProcess->getSignerCert(0);
    // The tsa field is optional. Without it no name is compared, but the certificate's purpose
    // below is still checked.
    if (info.has(RTSTInfo::kHasTsa)) {
        if (info.m_tsa.m_ucBitMask != RGeneralName::kDirectoryName) {
            return fail(13, "compare",
                        "tsa field MUST correspond to one of the subject names included in the certificate.");
        }
        // These two texts serve the message of failure 15; the decision falls on the decoded names
        // further down.
        const ByteString named = info.m_tsa.getDNformDirectoryName();
        PCertUtil2 names;
        const ByteString subject = names.getSubjectDN(signer);
        if (names.status() != 0) return fail(14, "certUtil", names);
        // The names themselves, by the comparison of every pair of names, and not their texts.
        RRDNSequence tsa;
        RCertificate signerCert;
        if (tsa.fromASN1Object(info.m_tsa.m_alternative, Copy::No) != 0) return fail(14, "tsa", tsa);
        if (signerCert.fromASN1Object(signer, Copy::No) != 0) return fail(14, "certificate", signerCert);
        if (const int difference = UDNSettings::CompareByRDN(tsa, signerCert.m_tbsCertificate.m_subject)) {
            return fail(15, "CompareByRDN",
                        formatText("nRet = %d, bsTSA = [%s], bsSubjectDN = [%s]", difference,
                                   foreignText(named.text()).c_str(), foreignText(subject.text()).c_str()));
        }
    }

    PCertUtil cert;
    if (cert.parseCertificate(signer) != 0) return fail(16, "certUtil", cert);
    return isForTimeStamping(cert) ? 0 : fail(17, "pExtKeyUsageUtil", "This certificate is not for time stamp.");
}

/// RFC 3161, 2.3: the key is reserved for time-stamping, its extendedKeyUsage timeStamping alone; and a keyUsage
/// that is there lets it sign (RFC 5280, 4.2.1.3).
bool PTimeStampResponseProcess::isForTimeStamping(PCertUtil& cert) {
    // The flag is believed only when the call also returned 0, so an extension that cannot be
    // judged refuses the certificate.
    bool sole = false;
    if (PExtKeyUsageUtil().checkSoleExtKeyUsage(cert.getExtendedKeyUsage(), oid::kKpTimeStamping, sole) != 0 || !sole)
        return false;
    const std::optional<KeyUsage> usage = cert.getKeyUsage();
    // One of the two bits is enough, and an empty optional refuses the certificate.
    return usage && usage->allowsAny(keyUsage::kDigitalSignature | keyUsage::kNonRepudiation);
}

// Guards the field getters: it returns false and sets status 1 when no token has passed, and only
// after true may m_pTSTInfo be dereferenced.
bool PTimeStampResponseProcess::enterField(Site site) {
    enterGetter(site.function);
    if (!m_pTSTInfo) failStatus(1, "m_pTSTInfo", "First, use parseTimeStampToken.", site);
    return m_pTSTInfo.has_value();
}

const ByteString& PTimeStampResponseProcess::getTSACert() {
    enterGetter();
    // The condition is m_pTSTInfo because m_signedDataProcess keeps its object after a failed
    // check, and an unchecked certificate would come out otherwise.
    if (m_pTSTInfo) m_bsResult = m_signedDataProcess->getSignerCert(0);
    return m_bsResult.empty() ? failResult(kNotExist, "m_signedDataProcess", "SignerCert does not exist.") : m_bsResult;
}

const ByteString& PTimeStampResponseProcess::getPolicy() {
    if (!enterField()) return m_bsResult;
    const ByteString& policy = m_pTSTInfo->getPolicy();
    return m_pTSTInfo->status() != 0 ? failResult(2, "m_pTSTInfo", *m_pTSTInfo) : policy;
}

const ByteString& PTimeStampResponseProcess::getHashAlg() {
    if (!enterField()) return m_bsResult;
    RMessageImprint& imprint = m_pTSTInfo->m_messageImprint;
    const ByteString& hash = imprint.getAlgorithmIdentifier();
    return imprint.status() != 0 ? failResult(2, "pMsgImprint", imprint) : hash;
}

const ByteString& PTimeStampResponseProcess::getHashedMsg() {
    if (enterField()) m_bsResult = m_pTSTInfo->m_messageImprint.getHashedMessage();
    return m_bsResult;
}

const ByteString& PTimeStampResponseProcess::getSerialNum() {
    if (enterField() && m_pTSTInfo->getSerialNumber(m_bsResult) != 0) return failResult(2, "m_pTSTInfo", *m_pTSTInfo);
    return m_bsResult;
}

const ByteString& PTimeStampResponseProcess::getNonce() {
    if (!enterField()) return m_bsResult;
    if (!m_pTSTInfo->has(RTSTInfo::kHasNonce)) return failResult(kNotExist, "m_pTSTInfo", "Nonce does not exist.");
    return m_bsResult = m_pTSTInfo->m_nonce.getMagnitude();
}

const ByteString& PTimeStampResponseProcess::getNonceValue() {
    if (!enterField()) return m_bsResult;
    if (!m_pTSTInfo->has(RTSTInfo::kHasNonce)) return failResult(kNotExist, "m_pTSTInfo", "Nonce does not exist.");
    // For a nonce of 128 the content is 00 80, with a zero byte that keeps it positive, where the
    // magnitude is 80. The result lies in m_bsResult, which the next getter may overwrite.
    return m_bsResult = m_pTSTInfo->m_nonce.getValue();
}

int PTimeStampResponseProcess::getGenTime(i64& seconds, int& microseconds) {
    const bool known = enterField();
    // Both outputs are written in either case. Without a checked token they are 0, which is also a
    // valid time, so the status decides.
    seconds = known ? m_pTSTInfo->m_genTime.m_date.value_or(m_pTSTInfo->m_genTime.m_GMTTime) : 0;
    microseconds = known ? m_pTSTInfo->m_genTime.m_nFraction : 0;
    return m_nStatus;
}

}  // namespace Halyard
