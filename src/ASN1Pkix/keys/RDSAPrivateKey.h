#pragma once

#include "ASN1Pkix/keys/DsaKeyRecord.h"

namespace Halyard {

/// DSAPrivateKey ::= SEQUENCE {                                      (the toolkit's own layout)
///     p  INTEGER,
///     q  INTEGER,
///     g  INTEGER,
///     x  INTEGER,           -- the private value
///     y  INTEGER OPTIONAL } -- the public value
class RDSAPrivateKey : public DsaKeyRecord {
public:
    static constexpr unsigned kHasY = 0x01;

    RDSAPrivateKey() : DsaKeyRecord("RDSAPrivateKey") {}

    /// Takes SEQUENCE { p, q, g, ... }.
    int setParam(ByteView der) { return readParam(der); }
    /// Takes two whole INTEGER elements. 1 for a bad x, 2 for a bad y.
    int setKey(ByteView x, ByteView y);
    /// The whole INTEGER element of x.
    const ByteString& getKey() { return derOf(m_x, "m_x"); }

    ASN1Integer m_x;
    ASN1Integer m_y;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
