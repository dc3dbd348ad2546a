#pragma once

#include "ASN1/ASN1BitString.h"
#include "ASN1Pkix/vid/RVID.h"

namespace Halyard {

/// The plaintext of an EncryptedVID.
///
/// EncryptContent ::= SEQUENCE {
///     vid        VID,
///     randomNum  BIT STRING }
class REncryptContent : public SETCodeBase {
public:
    REncryptContent() : SETCodeBase("REncryptContent") {}

    int setVid(RVID& vid) { return copyMember(m_vid, "m_vid", vid); }
    void setRandomNum(ByteView bits) { m_randomNum.setBitString(bits); }

    RVID m_vid;
    ASN1BitString m_randomNum;

private:
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
