/*
 * Fills one TimeStampReq member field by field and encodes it: the setters may come in either
 * order, and makeTimeStampReq comes last, since it takes the encoding from what they left there.
 */
#include "NvProcess/tsp/PTimeStampRequest.h"

#include "ASN1/ASN1Null.h"
#include "NvCrypto/NvHash.h"
#include "NvProcess/cert/PAlgorithmUtil.h"

namespace Halyard {

int PTimeStampRequest::setMessageImprint_ByHash(ByteView hashedMessage, ByteView hashOid) {
    enter();
    PAlgorithmUtil algorithms;
    int hash = 0;
    if (algorithms.oid2code(hashOid, hash) != 0) return fail(1, "algUtil", algorithms);
    RMessageImprint& imprint = m_pTimeStampReq.m_messageImprint;
    if (algorithms.makeDigestAlgID(hash, imprint.m_hashAlgorithm) != 0) return fail(2, "algUtil", algorithms);
    // The digest must fit the named hash: with SHA-256 only 32 bytes pass. The algorithm is
    // already in the request when this fails.
    if (hashedMessage.size() != NvHash::digestLength(hash)) {
        return fail(4, "messageImprint", "The hashedMessage does not have the length of the hash.");
    }
    imprint.m_hashAlgorithm.setParameters(ASN1Null::kDer);
    imprint.setHashedMessage(hashedMessage);
    return 0;
}

int PTimeStampRequest::setReqPolicy(ByteView policyOid) {
    enter();
    ASN1ObjectIdentifier policy;
    if (policy.setOID(policyOid) != 0) return fail(1, "asnOid", policy);
    return m_pTimeStampReq.setReqPolicy(policy) != 0 ? fail(3, "m_pTimeStampReq", m_pTimeStampReq) : 0;
}

int PTimeStampRequest::makeTimeStampReq(ByteString& request) {
    enter();
    m_pTimeStampReq.setVersion(1);
    request = m_pTimeStampReq.takeASN1Object();
    // takeASN1Object returns bytes and no code, so a failed encoding shows only in the status read
    // afterwards.
    return m_pTimeStampReq.status() != 0 ? fail(4, "m_pTimeStampReq", m_pTimeStampReq) : 0;
}

}  // namespace Halyard
