#pragma once

#include "NvProcess/cmp/CmpResponseBase.h"

namespace Halyard {

class RKeyRecRepContent;

/// Reads the answer to a krr, which has to carry the MAC of the authorisation code, and puts the recovered KM key and
/// its certificate into the store.
class PKeyRecovResProcess : public CmpResponseBase {
public:
    explicit PKeyRecovResProcess(PCMPCodeBase& store) : CmpResponseBase("PKeyRecovResProcess", store) {}

    /// An error message is a refusal. 1, 8: malformed; 2 to 5: the nonces; 6: another body; 9: the protection; 10 on: a
    /// bad key pair.
    int processKRP(ByteView der);

private:
    int storeKeyPair(RKeyRecRepContent& content);
};

}  // namespace Halyard
