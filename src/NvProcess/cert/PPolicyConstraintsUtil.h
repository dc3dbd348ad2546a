#pragma once

#include "NvProcess/ProcessBase.h"

namespace Halyard {

/// Shows policyConstraints (RFC 5280, 4.2.1.11).
class PPolicyConstraintsUtil : public ProcessBase {
public:
    PPolicyConstraintsUtil() : ProcessBase("PPolicyConstraintsUtil") {}

    int parsePolicyConstraints(ByteView extnValue, ByteString& text);
};

}  // namespace Halyard
