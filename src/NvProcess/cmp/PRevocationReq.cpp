/*
 * Builds a CMP revocation request with one RevDetails for each certificate to be revoked. makrRR
 * builds and signs it in one call; makeRR_ProtectedPart returns the octets to be signed elsewhere,
 * whose signature composeRR then takes. Both go through makePKIHeaderAndBody, which starts a new
 * message each time.
 */
#include "NvProcess/cmp/PRevocationReq.h"

#include "ASN1Pkix/cmp/RRevReqContent.h"
#include "NvProcess/cert/PCertUtil2.h"

namespace Halyard {

const ByteString& PRevocationReq::makrRR() {
    if (makePKIHeaderAndBody() != 0) return failBuild();
    // Chosen by the same test as signerCert(), so that the private key and the certificate named
    // in the header belong together.
    const auto getKey = isKmOnly() ? &PCMPCodeBase::getKmPrivateKeyInfo : &PCMPCodeBase::getSignPrivateKeyInfo;
    return protectWithKey(getKey, signerCert());
}

const ByteString& PRevocationReq::makeRR_ProtectedPart() {
    return makePKIHeaderAndBody() == 0 ? protectedPart() : failBuild();
}

int PRevocationReq::makePKIHeaderAndBody() {
    startMessage();
    if (const int step = drawSenderNonce(2)) return step;
    if (const int step = makeHeader({.signerCert = signerCert()}, {.signerKey = 4, .signature = 5, .time = 6})) {
        return step;
    }

    RRevReqContent content;
    if (!isKmOnly()) {
        if (const int step = addDetails(content, m_store.m_bsSignSerialNo, 8)) return step;
    }
    if (!m_store.m_bsKmCert.empty()) {
        if (const int step = addDetails(content, m_store.m_bsKmSerialNo, 11)) return step;
    }
    // These serial numbers are read from the certificates themselves. `serialNumber` is a
    // reference, so certUtil stays in scope until addDetails has used it.
    for (const PCMPCodeBase::OtherCert& other : m_store.m_others) {
        PCertUtil2 certUtil;
        const ByteString& serialNumber = certUtil.getRawSerialNo(other.cert);
        if (certUtil.status() != 0) return fail(13, "certUtil", certUtil);
        if (const int step = addDetails(content, serialNumber, 15)) return step;
    }
    m_pPKIMessage.m_body.setRevocationRequest(content);
    return 0;
}

// Uses two step numbers, so callers leave room: with 8, a bad reason is 8 and a failed append 9.
// The same reason flags go to every certificate.
int PRevocationReq::addDetails(RRevReqContent& content, ByteView serialNumber, int step) {
    RRevDetails details;
    details.m_certDetails.setSerialNumber(serialNumber);
    if (details.setRevocationReason(m_nReasonFlags) != 0) return fail(step, "revDetails", details);
    return content.add(details) == 0 ? 0 : fail(step + 1, "revReq", content);
}

}  // namespace Halyard
