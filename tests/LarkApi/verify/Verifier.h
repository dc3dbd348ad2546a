/*
 * Wraps an API handle that is ready to verify once constructed; its setters check their own
 * status, while verify returns the status for the test to judge.
 */
#pragma once

#include <gtest/gtest.h>

#include "support/Api.h"
#include "support/CaPubs.h"

namespace Halyard::test {

/// A handle that trusts one root and checks no revocation.
class Verifier : public Handle {
public:
    explicit Verifier(ByteView root = TestPki::root().certificate, const char* logLevel = nullptr) : Handle(logLevel) {
        EXPECT_EQ(LARK_CERT_AddTrustedCert(*this, In(root)), LARK_OK);
        setRange(LARK_RANGE_FULL);
    }

    // Range and checks are set together: leaving out checks asks for none, even after a call that
    // asked for OCSP.
    void setRange(int range, int checks = LARK_CHECK_NONE) const {
        EXPECT_EQ(LARK_CERT_SetVerifyEnv1(*this, range, checks, 0, nullptr), LARK_OK);
    }
    void setTime(const char* time) const { EXPECT_EQ(LARK_CERT_SetVerifyEnv2(*this, time, nullptr, nullptr), LARK_OK); }
    void setCaPubs(ByteView list) const { EXPECT_EQ(LARK_CERT_SetCaPubs(*this, In(list)), LARK_OK); }

    int verify(ByteView cert, int type = LARK_CERT_TYPE_ANY, const char* policies = nullptr) const {
        return LARK_CERT_Verify(*this, In(cert), type, policies, 0, nullptr, nullptr);
    }
};

}  // namespace Halyard::test
