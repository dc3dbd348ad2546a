#pragma once

#include "ASN1/ASN1Sequence.h"
#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// PlainText ::= SEQUENCE OF OCTET STRING. A SEQUENCE of anything else does not decode.
class RPlainText : public SETCodeBase {
public:
    RPlainText() : SETCodeBase("RPlainText") {}

    void add(ByteView item);
    /// Status 1 for a bad index, 2 for a component that is no OCTET STRING.
    const ByteString& get(int index);

    ASN1Sequence m_SEQ;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
