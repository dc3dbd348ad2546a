#pragma once

#include "NvProcess/cmp/CmpRequestBase.h"

namespace Halyard {

/// The pkiconf with which we accept what the authority issued.
class PConfirm : public CmpRequestBase {
public:
    explicit PConfirm(PCMPCodeBase& store) : CmpRequestBase("PConfirm", store) {}

    /// After a key update it is signed with the old signing key. Otherwise it carries a MAC: under the key of a KM
    /// certificate that came encrypted, which proves that we could open it, or else under the authorisation code.
    /// Status 1: the message cannot be built; 2: nor protected.
    const ByteString& makeConfirm(bool afterKeyUpdate);
    /// As after a key update.
    const ByteString& makeCONF_ProtectedPart();
    const ByteString& composeCONF(ByteView signature) { return compose(signature); }

private:
    int makePKIHeaderAndBody(bool afterKeyUpdate);
};

}  // namespace Halyard
