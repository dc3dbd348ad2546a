#pragma once

#include "ASN1/ASN1BitString.h"
#include "ASN1/ASN1PrintableString.h"
#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// What is hashed into a virtual identifier (VID).
///
/// HashContent ::= SEQUENCE {
///     idn        PrintableString,
///     randomNum  BIT STRING }
class RHashContent : public SETCodeBase {
public:
    RHashContent() : SETCodeBase("RHashContent") {}

    /// 1 for a character that PrintableString lacks.
    int setIdn(ByteView idn);
    void setRandomNum(ByteView bits) { m_randomNum.setBitString(bits); }

    ASN1PrintableString m_idn;
    ASN1BitString m_randomNum;

private:
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
