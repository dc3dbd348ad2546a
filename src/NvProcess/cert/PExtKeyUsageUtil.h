#pragma once

#include "NvProcess/ProcessBase.h"

namespace Halyard {

/// Reads extKeyUsage (RFC 5280, 4.2.1.12). 1 for a malformed extension, 2 for a malformed purpose.
class PExtKeyUsageUtil : public ProcessBase {
public:
    PExtKeyUsageUtil() : ProcessBase("PExtKeyUsageUtil") {}

    /// One purpose a line.
    int parseExtKeyUsage(ByteView extnValue, ByteString& text);
    /// Whether this very purpose is listed: anyExtendedKeyUsage does not stand for it.
    int checkExtKeyUsage(ByteView extnValue, ByteView purposeOid, bool& found);
    /// Whether this purpose is the only one listed, as a key reserved for it has (RFC 3161, 2.3).
    int checkSoleExtKeyUsage(ByteView extnValue, ByteView purposeOid, bool& sole);
};

}  // namespace Halyard
