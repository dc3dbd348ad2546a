#pragma once

#include "support/ForwardingModule.h"

namespace Halyard::test {

/// The test module in front of SoftHSM: every call goes on to SoftHSM, and the test sees it in `calls` and may steer
/// it as with any ForwardingModule. So a test can play a token that SoftHSM is not. Build it after the SoftHsm whose
/// configuration it is to read.
class SoftHsmRelay : public ForwardingModule {
public:
    using Result = Word;

    SoftHsmRelay();

    /// What C_Decrypt answers in place of any refusal of SoftHSM's, when not 0: a token that calls bad padding so.
    Result decryptRefusal = 0;
    /// Whether the slots show raw RSA (CKM_RSA_X_509).
    bool showsRawRsa = true;

private:
    platform::Module m_softHsm;
};

}  // namespace Halyard::test
