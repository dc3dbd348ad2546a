#pragma once

#include "NvProcess/cert/AltNameBase.h"

namespace Halyard {

/// Reads subjectAltName (RFC 5280, 4.2.1.6).
class PSubAltNameUtil : public AltNameBase {
public:
    PSubAltNameUtil() : AltNameBase("PSubAltNameUtil") {}

    int parseSubjectAlternativeName(ByteView extnValue, ByteString& text) { return describeNames(extnValue, text); }
    /// The [0] element of the first otherName that holds identity data; kNotExist when none does.
    int getIdentifydata(ByteView extnValue, ByteString& value);
};

}  // namespace Halyard
