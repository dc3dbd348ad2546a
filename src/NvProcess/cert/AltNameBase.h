#pragma once

#include "NvProcess/ProcessBase.h"

namespace Halyard {

/// What the two alternative-name extensions share: both are GeneralNames.
class AltNameBase : public ProcessBase {
protected:
    using ProcessBase::ProcessBase;

    /// The body of a renderer: every name with its label, one after the other.
    int describeNames(ByteView extnValue, ByteString& text, const char* method = __builtin_FUNCTION());
};

}  // namespace Halyard
