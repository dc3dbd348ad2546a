#pragma once

#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// X520name ::= CHOICE { ..., utf8String UTF8String, ... }           (RFC 5280, A.1)
///
/// Only produces attribute values, and only this alternative.
class RX520name : public SETCodeBase {
public:
    static constexpr unsigned kUtf8String = 4;

    RX520name() : SETCodeBase("RX520name") {}

    /// Takes UCS-2 with the low octet first. 1, and no change, for an odd length.
    int setUTF8String(ByteView ucs2);

    ByteString m_bsChoice;  ///< the DER of the alternative

private:
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
