#include "LarkApi/LarkApiContext.h"

#include "LarkApi/PKCS11/NvCryptoki.h"
#include "LarkApi/cms/RecipientList.h"
#include "LarkApi/cms/SignedData.h"
#include "LarkApi/tsp/TimeStamp.h"
#include "LarkApi/verify/VerifyState.h"
#include "NvProcess/cert/PCertUtil.h"
#include "NvProcess/cms/PSignedData.h"
#include "Platform/SecureMemory.h"

LarkApiContext::LarkApiContext() : pVerify(std::make_unique<Halyard::VerifyState>()) {}

LarkApiContext::~LarkApiContext() {
    releaseCryptoki();
    Halyard::wipe(szWorkDir.data(), szWorkDir.size());
    Halyard::wipe(szConfFile.data(), szConfFile.size());
}

void LarkApiContext::releaseCryptoki() {
    if (pCryptoki) pCryptoki->closeQuietly();
    pCryptoki.reset();
    hSplitSigningKey = 0;
}
