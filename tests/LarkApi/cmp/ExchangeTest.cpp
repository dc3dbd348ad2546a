// The steps that the CMP exchanges share, where no authority is needed.

#include "LarkApi/cmp/Exchange.h"

#include <gtest/gtest.h>

#include "NvCrypto/AlgorithmCodes.h"
#include "support/Api.h"

namespace Halyard::test {
namespace {

TEST(Exchange, OnlyTheKeyRecoveryLogsAConfirmationThatCouldNotBeBuilt) {
    for (const Exchange::Unbuilt unbuilt : {Exchange::Unbuilt::Unlogged, Exchange::Unbuilt::Logged}) {
        const Handle handle{"INFO"};
        ApiCall call(*handle, "LARK_CMP_CertRecovery");
        Exchange exchange(call, {"127.0.0.1", 1});
        exchange.useRegistration({"ref", "code"});
        exchange.store.m_nHashAlg = alg::kMd5;  // which no password-based MAC goes with
        EXPECT_EQ(exchange.confirm("CONF Message", unbuilt), LARK_ERR_CMP_MAKE_CONF);

        const std::string log = handle.log();
        const size_t failure = log.find("[ERROR]");
        ASSERT_NE(failure, std::string::npos);
        EXPECT_EQ(log.find("CONF Message") < failure, unbuilt == Exchange::Unbuilt::Logged) << log;
        EXPECT_NE(handle.error().find("확인 메시지(CONF)를 생성하는데 실패하였습니다."), std::string::npos);
    }
}

}  // namespace
}  // namespace Halyard::test
