/*
 * Turns an extension value into one line of text for display; returns 0, or 1 when malformed.
 */
#pragma once

#include "NvProcess/ProcessBase.h"

namespace Halyard {

/// Shows basicConstraints (RFC 5280, 4.2.1.9).
class PBasicConstraintsUtil : public ProcessBase {
public:
    PBasicConstraintsUtil() : ProcessBase("PBasicConstraintsUtil") {}

    int parseBasicConstraints(ByteView extnValue, ByteString& text);
};

}  // namespace Halyard
