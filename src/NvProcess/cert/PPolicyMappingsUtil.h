#pragma once

#include "NvProcess/ProcessBase.h"

namespace Halyard {

/// Shows policyMappings (RFC 5280, 4.2.1.5).
class PPolicyMappingsUtil : public ProcessBase {
public:
    PPolicyMappingsUtil() : ProcessBase("PPolicyMappingsUtil") {}

    /// 1 for a malformed extension, 2 for a malformed pair.
    int parsePolicymapping(ByteView extnValue, ByteString& text);
};

}  // namespace Halyard
