#pragma once

#include "ASN1/ASN1Integer.h"
#include "ASN1Pkix/SETCodeBase.h"

namespace Halyard {

/// Accuracy ::= SEQUENCE {                                           (RFC 3161, 2.4.2)
///     seconds  INTEGER OPTIONAL,
///     millis   [0] IMPLICIT INTEGER OPTIONAL,
///     micros   [1] IMPLICIT INTEGER OPTIONAL }
///
/// The decoder always copies.
class RAccuracy : public SETCodeBase {
public:
    static constexpr unsigned kHasSeconds = 0x01;
    static constexpr unsigned kHasMillis = 0x02;
    static constexpr unsigned kHasMicros = 0x04;

    RAccuracy() : SETCodeBase("RAccuracy") {}

    ASN1Integer m_seconds;
    ASN1Integer m_millis;
    ASN1Integer m_micros;

private:
    int decode(ByteView der, Copy copy) override;
};

}  // namespace Halyard
