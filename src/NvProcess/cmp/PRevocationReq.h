#pragma once

#include "NvProcess/cmp/CmpRequestBase.h"

namespace Halyard {

class RRevReqContent;

/// The rr for the store's signing, KM and further certificates, signed with the signing key. When the store says
/// PCMPCodeBase::kKmOnly, the signing certificate is left out and the KM key signs.
class PRevocationReq : public CmpRequestBase {
public:
    explicit PRevocationReq(PCMPCodeBase& store) : CmpRequestBase("PRevocationReq", store) {}

    /// Status 1: the message cannot be built; 2: nor signed.
    const ByteString& makrRR();
    const ByteString& makeRR_ProtectedPart();
    const ByteString& composeRR(ByteView signature) { return compose(signature); }

    /// The ReasonFlags (RFC 5280, 4.2.1.13), the first one topmost: 0x4000 is keyCompromise. One has to be set.
    u16 m_nReasonFlags = 0;

private:
    bool isKmOnly() const { return m_store.m_bsGenCert == PCMPCodeBase::kKmOnly; }
    ByteView signerCert() const { return isKmOnly() ? m_store.m_bsKmCert : m_store.m_bsSignCert; }

    int makePKIHeaderAndBody();
    int addDetails(RRevReqContent& content, ByteView serialNumber, int step);
};

}  // namespace Halyard
