// The steps that the CMP exchanges share, where no authority is needed.

#include "LarkApi/cmp/Exchange.h"

#include <gtest/gtest.h>

#include "NvCrypto/AlgorithmCodes.h"
#include "lark/verify.h"
#include "support/Api.h"
#include "support/Der.h"
#include "support/TestPki.h"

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

// Every certificate below the root has a path to it, so a path alone makes no authority: a stranger's certificate
// must not pass for the CA's.
TEST(Exchange, TrustsTheIssuerAndOnlyACaCertificateOfItsNameThatATrustedRootVouchesFor) {
    const Handle handle;
    ApiCall call(*handle, "LARK_CMP_CertUpdate");
    Exchange exchange(call, {"127.0.0.1", 1});
    const ByteString& ca = TestPki::ca().certificate;
    EXPECT_FALSE(exchange.trusts(ca)) << "with nothing to renew";
    exchange.requireIssuerOf(TestPki::alice().certificate);
    EXPECT_TRUE(exchange.trusts(ca));
    EXPECT_FALSE(exchange.trusts({}));

    const ByteString& root = TestPki::root().certificate;
    for (const bool trustsRoot : {false, true}) {
        if (trustsRoot) {
            ASSERT_EQ(LARK_CERT_AddTrustedCert(handle, In(root)), LARK_OK);
            ASSERT_EQ(LARK_CERT_SetCaPubs(handle, In(tlv(0x30, {root, ca}))), LARK_OK);
        }
        for (const Identity* stranger : {&TestPki::root(), &TestPki::bob(), &TestPki::tsa()}) {
            EXPECT_FALSE(exchange.trusts(stranger->certificate)) << trustsRoot;
        }
    }
    exchange.requireIssuerOf(TestPki::ca().certificate);
    EXPECT_TRUE(exchange.trusts(root)) << "the issuer of the CA's own";
}

}  // namespace
}  // namespace Halyard::test
