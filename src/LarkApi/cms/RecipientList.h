#pragma once

#include <vector>

#include "NvProcess/cms/PEnvelopedDataProcess.h"

namespace Halyard {

/// The recipients of the message that LARK_CMS_GetEnvDataRecipCnt counted last.
struct RecipientList {
    std::vector<PEnvelopedDataProcess::Recipient> recipients;
};

}  // namespace Halyard
