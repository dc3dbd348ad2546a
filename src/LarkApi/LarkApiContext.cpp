#include "LarkApi/LarkApiContext.h"

#include "NvProcess/cert/PCertUtil.h"
#include "Platform/SecureMemory.h"

LarkApiContext::LarkApiContext() = default;

LarkApiContext::~LarkApiContext() {
    Halyard::wipe(szWorkDir.data(), szWorkDir.size());
    Halyard::wipe(szConfFile.data(), szConfFile.size());
}
