#pragma once

#include "ASN1/ASN1OctetString.h"
#include "ASN1/ASN1PrintableString.h"
#include "ASN1Pkix/x509/RAlgorithmIdentifier.h"

namespace Halyard {

/// One file of a token's driver, in an RSignatureValue.
///
/// SignatureToken ::= SEQUENCE {
///     driverName  PrintableString,
///     hashID      AlgorithmIdentifier,
///     hashValue   OCTET STRING }
class RSignatureToken : public SETCodeBase {
public:
    RSignatureToken() : SETCodeBase("RSignatureToken") {}

    ASN1PrintableString m_driverName;
    RAlgorithmIdentifier m_hashID;
    ASN1OctetString m_hashValue;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
