#pragma once

#include "NvProcess/cert/AltNameBase.h"

namespace Halyard {

/// Reads issuerAltName (RFC 5280, 4.2.1.7).
class PIssAltNameUtil : public AltNameBase {
public:
    PIssAltNameUtil() : AltNameBase("PIssAltNameUtil") {}

    int parseIssuerAlternativeName(ByteView extnValue, ByteString& text) { return describeNames(extnValue, text); }
};

}  // namespace Halyard
