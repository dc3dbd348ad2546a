#pragma once

#include "ASN1Pkix/keys/DsaKeyRecord.h"

namespace Halyard {

/// DSAPublicKey ::= SEQUENCE {                                       (the toolkit's own layout)
///     p  INTEGER,
///     q  INTEGER,
///     g  INTEGER,
///     y  INTEGER } -- the public value
///
/// The decoder always copies.
class RDSAPublicKey : public DsaKeyRecord {
public:
    RDSAPublicKey() : DsaKeyRecord("RDSAPublicKey") {}

    /// The whole INTEGER element of y.
    int setKey(ByteView y);
    const ByteString& getKey() { return derOf(m_y, "m_y"); }

    ASN1Integer m_y;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
