/*
 * Builds a time-stamp request: the setters store a field and mark it present, and encode writes
 * the marked ones in the order of the SEQUENCE.
 */
#include "ASN1Pkix/tsp/RTimeStampReq.h"

#include "ASN1Pkix/SequenceWriter.h"

namespace Halyard {

int RTimeStampReq::setReqPolicy(ASN1ObjectIdentifier& policy) {
    return markPresent(kHasReqPolicy, copyMember(m_reqPolicy, "m_reqPolicy", policy));
}

int RTimeStampReq::setExtensions(RExtensions& extensions) {
    const int result = copyMember(m_extensions, "m_extensions", extensions);
    // The [0] tag goes on the member after the copy, so the caller's object keeps its own tagging.
    m_extensions.setImplicitTag(0);
    return markPresent(kHasExtensions, result);
}

void RTimeStampReq::setNonce(ByteView nonce) {
    // Read as unsigned, so a nonce of the single octet 0x80 is 128, not -128.
    m_nonce.setUnsignedValue(nonce);
    m_ucBitMask |= kHasNonce;
}

void RTimeStampReq::setCertReq(bool wanted) {
    m_certReq.setValue(wanted);
    m_ucBitMask |= kHasCertReq;
}

int RTimeStampReq::encode(DerBuilder& der) {
    SequenceWriter out(*this, der);
    out.field(m_version, "m_version", 1);
    out.field(m_messageImprint, "m_messageImprint", 2);
    out.optional(kHasReqPolicy, m_reqPolicy, "m_reqPolicy", 3);
    out.optional(kHasNonce, m_nonce, "m_nonce", 4);
    // DER omits a value equal to its default, so setCertReq(false) writes nothing although it sets
    // the bit.
    if (m_certReq.getBoolValue()) out.optional(kHasCertReq, m_certReq, "m_certReq", 5);
    out.optional(kHasExtensions, m_extensions, "m_extensions", 6);
    return out.finish();
}

}  // namespace Halyard
