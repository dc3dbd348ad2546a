#pragma once

#include "ASN1/ASN1OctetString.h"
#include "ASN1Pkix/name/RRDNSequence.h"

namespace Halyard {

/// ResponderID ::= CHOICE {                                          (RFC 2560, 4.2.1)
///     byName  [1] EXPLICIT Name,
///     byKey   [2] EXPLICIT OCTET STRING }
class RResponderID : public SETCodeBase {
public:
    // An alternative is its tag number.
    static constexpr unsigned kByName = 1;
    static constexpr unsigned kByKey = 2;

    RResponderID() : SETCodeBase("RResponderID") {}

    RRDNSequence m_byName;
    ASN1OctetString m_byKey;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
