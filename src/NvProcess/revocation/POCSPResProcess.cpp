#include "NvProcess/revocation/POCSPResProcess.h"

#include <utility>

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/name/UDNSettings.h"
#include "ASN1Pkix/ocsp/RBasicOCSPResponse.h"
#include "ASN1Pkix/ocsp/ROCSPResponse.h"
#include "ASN1Pkix/ocsp/RSingleResponse.h"
#include "ASN1Pkix/x509/RCertificate.h"
#include "ASN1Pkix/x509/RExtension.h"
#include "NvProcess/cert/PAlgorithmUtil.h"
#include "NvProcess/cert/PExtKeyUsageUtil.h"
#include "NvProcess/cert/PPublicKeyUtil.h"
#include "NvProcess/keys/PPublicKey.h"
#include "Util/Format.h"

namespace Halyard {
namespace {

SingleResInfo infoOf(const RSingleResponse& response) {
    const ROCSPCertID& id = response.m_certID;
    SingleResInfo info;
    info.certId = {ByteString(id.m_issuerNameHash.getValue()), ByteString(id.m_issuerKeyHash.getValue()),
                   ByteString(id.m_serialNumber.getValue())};
    info.tThisUpdate = response.m_thisUpdate.m_GMTTime;
    if (response.has(RSingleResponse::kHasNextUpdate)) info.tNextUpdate = response.m_nextUpdate.m_GMTTime;

    const RCertStatus& status = response.m_certStatus;
    if (status.m_ucBitMask != RCertStatus::kRevoked) {
        info.bsCertStatus = status.m_ucBitMask == RCertStatus::kGood ? SingleResInfo::kGood : SingleResInfo::kUnknown;
        return info;
    }
    // The decoder lets a placeholder that starts with '0' through, which must not read as kGood.
    const ByteView time = status.m_revoked.m_revocationTime.getValue();
    info.bsCertStatus = time == SingleResInfo::kGood ? ByteView("00000000000000Z") : time;
    if (status.m_revoked.has(RRevokedInfo::kHasRevocationReason)) {
        info.nRevocationReason = status.m_revoked.m_revocationReason.getIntValue();
    }
    return info;
}

}  // namespace

int POCSPResProcess::parseOcspResponse(ByteView der) {
    enter();
    ROCSPResponse response;
    if (response.fromASN1Object(der, Copy::No) != 0) return fail(1, "ocspResp", response);
    m_nResponseStatus = response.m_responseStatus.fitsInt() ? response.m_responseStatus.getIntValue() : -1;
    if (m_nResponseStatus != 0) return 0;
    if (!response.has(ROCSPResponse::kHasResponseBytes)) return fail(2, "ocspResp", "Response Bytes does not exist.");
    if (response.m_responseBytes.getResponseType() != oid::kOcspBasic) {
        return fail(3, "pRespBytes", "Response type is not OID_id_pkix_ocsp_basic.");
    }
    return parseBasicOCSPResponse(response.m_responseBytes.m_response.getValue()) == 0 ? 0 : fail(4, "this", *this);
}

int POCSPResProcess::parseBasicOCSPResponse(ByteView der) {
    enter();
    RBasicOCSPResponse response;
    if (response.fromASN1Object(der, Copy::No) != 0) return fail(1, "basicOCSPRes", response);
    RResponseData& data = response.m_tbsResponseData;
    if (data.has(RResponseData::kHasVersion) && data.m_version.getVersion() != 0) {
        return fail(2, "pRespData", "ResponseData Version is not v1(0).");
    }
    if (const int code = readResponderId(data)) return code;
    if (const int code = checkSignature(response)) return code;
    if (const int code = readResponses(data)) return code;

    bool hasNonce = false;
    for (const ByteView element : data.m_responseExtensions) {
        RExtension extension;
        if (extension.fromASN1Object(element, Copy::No) != 0) return fail(19, "extension", extension);
        const ByteString& id = extension.getExtensionID();
        if (id == oid::kOcspNonce) {
            // RFC 5280, 4.2: an extension appears once, so no second nonce can stand in for the one that was sent.
            if (std::exchange(hasNonce, true)) return fail(23, "extension", "The Nonce extension appears twice.");
            m_bsNonce = extension.m_extnValue.getValue();
        } else if (extension.isCritical()) {
            return fail(22, "extension", formatText("Response Extension(%s, critical) is UNKNOWN", id.c_str()));
        }
    }
    return 0;
}

int POCSPResProcess::readResponderId(RResponseData& data) {
    RResponderID& id = data.m_responderID;
    if (id.m_ucBitMask == RResponderID::kByKey) {
        m_bsResponderKeyHash = id.m_byKey.getValue();
        return 0;
    }
    if (id.m_ucBitMask != RResponderID::kByName) return fail(4, "pResponderId", "Responder Id does not exist.");
    RRDNSequence name = id.m_byName;
    name.clearTag();
    m_bsResponderName = name.takeASN1Object();
    return name.status() == 0 ? 0 : fail(3, "pRDNSequence", name);
}

int POCSPResProcess::checkSignature(RBasicOCSPResponse& response) {
    RResponseData& data = response.m_tbsResponseData;
    const ByteView signedOctets = data.toASN1Object();
    if (data.status() != 0) return fail(5, "pRespData", data);
    if (response.m_certs.count() == 0) return fail(6, "nCertsCnt", "Responder Cert is required.");
    m_bsResponderCert = response.m_certs[0];

    const ByteView signature = response.getSignature();
    if (response.status() != 0) return fail(10, "basicOCSPRes", response);
    if (response.m_signature.unusedBits() != 0) return fail(10, "m_signature", "The signature has unused bits.");
    PAlgorithmUtil algorithms;
    SignatureScheme scheme;
    if (algorithms.getSignatureScheme(response.m_signatureAlgorithm, scheme) != 0) {
        return fail(11, "algUtil", algorithms);
    }
    PPublicKey key;
    return key.verifySignatureWithCert(m_bsResponderCert, signedOctets, signature, scheme) == 0
               ? 0
               : fail(13, "publicKey", key);
}

int POCSPResProcess::readResponses(const RResponseData& data) {
    m_stSingleRes.clear();
    if (data.m_responses.count() > kMaxResponses)
        return fail(14, "m_nSingleResCount", "SingleResponse count over(128)");
    for (int index = 0; index < data.m_responses.count(); ++index) {
        RSingleResponse single;
        if (single.fromASN1Object(data.m_responses[index], Copy::No) != 0) {
            return fail(17, "singleResponse",
                        formatText("fromASN1Object error : %s count(%d)", single.errorText().c_str(), index));
        }
        for (const ByteView element : single.m_singleExtensions) {
            RExtension extension;
            if (extension.fromASN1Object(element, Copy::No) != 0) return fail(20, "extension", extension);
            if (extension.isCritical()) {
                return fail(21, "extension",
                            formatText("SingleResponse Extension(%s, critical) is UNKNOWN count(%d)",
                                       extension.getExtensionID().c_str(), index));
            }
        }
        m_stSingleRes.push_back(infoOf(single));
    }
    return 0;
}

const ByteString& POCSPResProcess::getResponderCert() {
    enterGetter();
    if (m_bsResponderCert.empty()) return failResult(1, "m_pCerts", "Use parseOcspResponse() at first.");
    return m_bsResponderCert;
}

int POCSPResProcess::checkResponder(ByteView issuerCert, bool& byIssuer) {
    enter();
    byIssuer = false;
    if (m_bsResponderCert.empty()) return fail(1, "m_pCerts", "Use parseOcspResponse() at first.");
    RCertificate issuer;
    if (issuer.fromASN1Object(issuerCert, Copy::No) != 0) return fail(2, "issuerCert", issuer);
    RCertificate responder;
    if (responder.fromASN1Object(m_bsResponderCert, Copy::No) != 0) return fail(3, "responderCert", responder);
    RTBSCertificate& ca = issuer.m_tbsCertificate;
    RTBSCertificate& signer = responder.m_tbsCertificate;

    // A name alone proves nothing: any CA can certify a responder under the name of another.
    // The issuer's own key is told by its values, however its SubjectPublicKeyInfo is spelt.
    const ByteString signerKey(signer.m_subjectPublicKeyInfo.toASN1Object());
    if (isSamePublicKey(signerKey, ca.m_subjectPublicKeyInfo.toASN1Object()) &&
        UDNSettings::CompareByRDN(signer.m_subject, ca.m_subject) == 0) {
        byIssuer = true;
        return 0;
    }
    if (UDNSettings::CompareByRDN(signer.m_issuer, ca.m_subject) != 0) {
        return fail(4, "responderCert", "The responder is neither the issuer nor certified by the issuer.");
    }
    PPublicKey key;
    if (key.isIssuerCert(PublicKeySource::certificate(issuerCert), m_bsResponderCert) != 0) {
        return fail(5, "publicKey", key);
    }
    for (const ByteView element : signer.m_extensions) {
        RExtension extension;
        if (extension.fromASN1Object(element, Copy::No) != 0) return fail(6, "extension", extension);
        if (extension.getExtensionID() != oid::kExtKeyUsage) continue;
        PExtKeyUsageUtil usage;
        bool found = false;
        if (usage.checkExtKeyUsage(extension.m_extnValue.getValue(), oid::kKpOcspSigning, found) != 0) {
            return fail(6, "extKeyUsage", usage);
        }
        if (found) return 0;
    }
    return fail(7, "extKeyUsage", "There are not OID_id_kp_OCSPSigning extKeyUsage.");
}

}  // namespace Halyard
