#pragma once

#include "ASN1/ASN1OctetString.h"
#include "ASN1Pkix/x509/RAlgorithmIdentifier.h"

namespace Halyard {

/// A virtual identifier: binds a certificate to its holder's identification number without showing it.
///
/// VID ::= SEQUENCE {
///     hashAlg    AlgorithmIdentifier,
///     virtualID  [0] EXPLICIT OCTET STRING }
class RVID : public SETCodeBase {
public:
    RVID() : SETCodeBase("RVID") { m_virtualID.setExplicitTag(0); }

    int setHashAlg(RAlgorithmIdentifier& algorithm) { return copyMember(m_hashAlg, "m_hashAlg", algorithm); }

    RAlgorithmIdentifier m_hashAlg;
    ASN1OctetString m_virtualID;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
