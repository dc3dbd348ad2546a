#pragma once

#include "NvProcess/cmp/CmpRequestBase.h"

namespace Halyard {

/// The krr, which asks for an archived KM key. It proves possession of the signing key, to which the authority then
/// encrypts it, and carries the MAC of the authorisation code.
class PKeyRecovReq : public CmpRequestBase {
public:
    explicit PKeyRecovReq(PCMPCodeBase& store) : CmpRequestBase("PKeyRecovReq", store) {}

    /// Status 2 to 5: the header cannot be built; 6: nor the request; 10: the MAC failed.
    const ByteString& makeKRR();
};

}  // namespace Halyard
