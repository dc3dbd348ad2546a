#pragma once

#include "NvProcess/cmp/CmpResponseBase.h"

namespace Halyard {

/// Reads the answer to an rr. It is not verified: the exchange has no certificate of the authority.
class PRevocationResProcess : public CmpResponseBase {
public:
    explicit PRevocationResProcess(PCMPCodeBase& store) : CmpResponseBase("PRevocationResProcess", store) {}

    /// The first status that is not 0 makes it a refusal. 1, 4 to 6: malformed; 2: not our nonce; 3: another body.
    int processRP(ByteView der);
};

}  // namespace Halyard
