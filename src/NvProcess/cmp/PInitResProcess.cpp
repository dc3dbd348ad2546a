#include "NvProcess/cmp/PInitResProcess.h"

#include <algorithm>

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/cmp/RCertRepMessage.h"
#include "ASN1Pkix/cmp/RCertResponse.h"
#include "ASN1Pkix/cmp/RPKIMessage.h"
#include "ASN1Pkix/keys/RPrivateKeyInfo.h"
#include "NvProcess/cmp/PPKIProtection.h"
#include "Util/Format.h"

namespace Halyard {

namespace {

constexpr char kRefused[] = "인증서 발급 요청이 다음 오류로 인해 거절되었습니다. : ";

/// The curve behind an authority's curve number; null for an unknown one.
const char* curveOf(int number) {
    switch (number) {
        case 3: return oid::kSect163k1;
        case 5: return oid::kC2pnb163v1;
        case 7: return oid::kSecp160r1;
        default: return nullptr;
    }
}

}  // namespace

int PInitResProcess::processIP(ByteView der) {
    const int step = processPKIMessage(der, RPKIBody::kIp);
    enter();
    return step == 0 ? 0 : fail(1, "this", *this);
}

int PInitResProcess::processKUP(ByteView der) {
    return processPKIMessage(der, RPKIBody::kKup) == 0 ? 0 : fail(1, "this", *this);
}

int PInitResProcess::processPKIMessage(ByteView der, unsigned expectedBody) {
    enter();
    RPKIMessage message;
    if (const int step = readAnswer(der, message)) return step;
    // An enrolment's refusal stands unverified. A key update's must be signed like its grant, or anyone could tell the
    // caller that the authority refused.
    const bool isUpdate = expectedBody == RPKIBody::kKup;
    const ProtectionKey key =
        isUpdate ? ProtectionKey::publicKeyInfo(m_store.m_bsCaPubKeyInfo) : ProtectionKey::secret(m_store.m_bsAuthCode);
    if (message.m_body.m_ucBitMask == RPKIBody::kError) {
        if (isUpdate) {
            if (const int step = requireProtection(message, key, kUnprotected, kUnverified)) return step;
        }
        return readRefusal(message.m_body.m_content, kRefused, 7);
    }
    if (message.m_body.m_ucBitMask != expectedBody) return fail(6, "pPKIBody", "Unknown PKI body type.");

    RCertRepMessage content;
    if (content.fromASN1Object(message.m_body.m_content, Copy::No) != 0) return fail(7, "certRepMessage", content);
    const ByteView firstDer = content.getResponse(0);
    if (content.status() != 0) return fail(8, "certRepMessage", content);
    RCertResponse first;
    if (first.fromASN1Object(firstDer, Copy::No) != 0) return fail(9, "certResponse", first);
    if (isUpdate) {
        if (const int step = requireProtection(message, key, kUnprotected, kUnverified)) return step;
    }
    // Each certificate stands on its own response's status: one that is not a grant refuses the whole request.
    if (isRefusal(first.m_status, kRefused)) return 0;
    for (int index = 1; index < content.m_response.count(); ++index) {
        RCertResponse response;
        if (response.fromASN1Object(content.m_response[index], Copy::No) != 0)
            return fail(16, "certResponse", response);
        if (isRefusal(response.m_status, kRefused)) return 0;
    }
    if (!isUpdate) {
        if (const int step = requireProtection(message, key, kUnprotected, kUnverified)) return step;
    }

    if (content.has(RCertRepMessage::kHasCaPubs)) m_store.m_bsCaPubs = content.m_caPubs.takeASN1Object();
    // One response for each request (RFC 4210, 5.3.4): a second would replace the first unread.
    std::vector<i64> answered{requestIdOf(first)};
    if (const int step = storeResponse(first, expectedBody)) return step;
    for (int index = 1; index < content.m_response.count(); ++index) {
        RCertResponse response;
        if (response.fromASN1Object(content.m_response[index], Copy::No) != 0)
            return fail(16, "certResponse", response);
        const i64 id = requestIdOf(response);
        if (id >= 0 && std::ranges::count(answered, id) != 0) {
            return fail(16, "certResponse", "Two responses answer one request.");
        }
        answered.push_back(id);
        if (const int step = storeResponse(response, expectedBody)) return step;
    }
    m_bsStatusText = kIssued;
    return 0;
}

i64 PInitResProcess::requestIdOf(const RCertResponse& response) {
    // A number that does not fit must not be read as 0.
    return response.m_certReqId.fitsInt() ? response.m_certReqId.getIntValue() : -1;
}

int PInitResProcess::storeResponse(RCertResponse& response, unsigned bodyType) {
    const i64 id = requestIdOf(response);
    if (id == PCMPCodeBase::kSignReqId) return storePlainCert(response, m_store.m_bsSignCert, 16);
    if (id == PCMPCodeBase::kKmReqId) {
        if (!m_store.wantsKmCert()) return fail(17, "certResponse", "A KM pair answers no request.");
        return storeKmResponse(response, bodyType);
    }
    const i64 index = id - PCMPCodeBase::kFirstOtherReqId;
    if (m_store.hasOtherCert(index)) return storePlainCert(response, m_store.m_others[index].cert, 33);
    if (!response.has(RCertResponse::kHasCertifiedKeyPair)) return 0;
    return fail(32, "pCert", "The index exceed the otherCertCnt.");
}

int PInitResProcess::storePlainCert(RCertResponse& response, ByteString& cert, int step) {
    RCertOrEncCert& choice = response.m_certifiedKeyPair.m_certOrEncCert;
    const ByteView received = choice.getCertificate();
    if (choice.status() != 0) return fail(step, "pCert", choice);
    cert = received;
    return 0;
}

int PInitResProcess::storeKmResponse(RCertResponse& response, unsigned bodyType) {
    if (!response.has(RCertResponse::kHasCertifiedKeyPair)) {
        return fail(17, "certResponse", "Private key for key management does not exist.");
    }
    RCertifiedKeyPair& pair = response.m_certifiedKeyPair;
    if (!m_store.m_ucKmKeyGen && !m_store.keepsKeys(bodyType)) {
        ByteString key;
        if (const int step = decryptKmKey(pair, key, 18)) return step;
        if (const int step = completeKeyInfo(key)) return step;
        if (m_store.setKmKey(key) != 0) return fail(20, "m_pCMPCodeBase", m_store);
    }
    const CipherCodes cipher = m_store.m_nCACode == cacode::kCa3 ? CipherCodes{alg::kSeed, mode::kCbc} : kUsualCipher;
    return storeKmCert(pair.m_certOrEncCert, cipher, 29);
}

/// Makes a PrivateKeyInfo of a key that came bare.
int PInitResProcess::completeKeyInfo(ByteString& key) {
    if (RPrivateKeyInfo().fromASN1Object(key, Copy::No) == 0) return 0;

    RPrivateKeyInfo info;
    RAlgorithmIdentifier& algorithm = info.m_privateKeyAlgorithm;
    if (m_store.m_bsAlgName == keyname::kRsa) {
        algorithm.setAlgorithm(oid::kRsaEncryption);
    } else if (m_store.m_bsAlgName == keyname::kEcdh) {
        ASN1ObjectIdentifier curve;
        if (curve.setOID(curveOf(m_store.m_nAlgInfo)) != 0) {
            return fail(21, "m_pCMPCodeBase->m_nAlgInfo",
                        formatText("m_pCMPCodeBase->m_nAlgInfo(%d) is unknown Curve Number.", m_store.m_nAlgInfo));
        }
        algorithm.setAlgorithm(oid::kEcPublicKey);
        algorithm.setParameters(curve.toASN1Object());
    } else {
        return fail(
            24, "m_pCMPCodeBase->m_bsAlgName",
            formatText("m_pCMPCodeBase->m_bsAlgName(%s) is unknown Curve Number.", m_store.m_bsAlgName.c_str()));
    }
    info.setVersion(0);
    info.setPrivateKey(key);
    key = info.takeASN1Object();
    return 0;
}

}  // namespace Halyard
