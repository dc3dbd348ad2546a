/*
 * Models the outer shell of a PKCS #12 file.
 */
#pragma once

#include "ASN1/ASN1Integer.h"
#include "ASN1Pkix/cms/RContentInfo.h"
#include "ASN1Pkix/pkcs/RMacData.h"

namespace Halyard {

/// PFX ::= SEQUENCE {                                                (RFC 7292, 4)
///     version   INTEGER,
///     authSafe  ContentInfo,
///     macData   MacData OPTIONAL }
class RPFX : public SETCodeBase {
public:
    // The constructor does not store this in m_version, so a caller that builds a PFX must do so
    // before encoding.
    static constexpr int kVersion = 3;
    static constexpr unsigned kHasMacData = 0x01;

    RPFX() : SETCodeBase("RPFX") {}

    ASN1Integer m_version;
    RContentInfo m_authSafe;
    // Meaningful only while kHasMacData is set.
    RMacData m_macData;

private:
    int decode(ByteView der, Copy copy) override;
    int encode(DerBuilder& der) override;
};

}  // namespace Halyard
