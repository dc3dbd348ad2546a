#pragma once

#include "NvProcess/cmp/CmpRequestBase.h"

namespace Halyard {

/// The genm that opens every exchange but a revocation. It asks for the authority's encryption certificate, and draws
/// the nonce of the exchange. With a reference number it carries a MAC, else the old signing key's signature.
class PGeneralMessage : public CmpRequestBase {
public:
    explicit PGeneralMessage(PCMPCodeBase& store) : CmpRequestBase("PGeneralMessage", store) {}

    /// Status 1: the message cannot be built; 2: nor protected.
    const ByteString& makeGENM();
    const ByteString& makeGENM_ProtectedPart();
    const ByteString& composeGENM(ByteView signature) { return compose(signature); }

private:
    int makePKIHeaderAndBody();
    std::optional<ByteString> senderKID() const;
};

}  // namespace Halyard
