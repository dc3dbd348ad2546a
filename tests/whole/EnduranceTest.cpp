// These prove most under the sanitizers: the presets sanitize and tsan.

#include <gtest/gtest.h>

#include <thread>

#include "support/Api.h"
#include "support/CaPubs.h"

namespace Halyard::test {
namespace {

// Returns void because ASSERT_EQ needs it; a failure ends this function alone, and the calling
// loop goes on.
void signVerifyAndEncrypt(LarkApiContext* ctx) {
    const Identity& bob = TestPki::bob();
    Out message;
    Out content;
    int signers = 0;
    ASSERT_EQ(LARK_CMS_MakeSignedData(ctx, 0, In(bob.certificate), In(bob.key), In("text"), nullptr, message), LARK_OK);
    ASSERT_EQ(LARK_CMS_ProcessSignedData(ctx, 0, message, content, &signers), LARK_OK);
    ASSERT_EQ(LARK_CERT_AddTrustedCert(ctx, In(TestPki::root().certificate)), LARK_OK);
    ASSERT_EQ(LARK_CERT_SetVerifyEnv1(ctx, LARK_RANGE_FULL, LARK_CHECK_NONE, 0, nullptr), LARK_OK);
    ASSERT_EQ(LARK_CERT_SetCaPubs(ctx, In(testCaPubs())), LARK_OK);
    ASSERT_EQ(LARK_CERT_Verify(ctx, In(bob.certificate), LARK_CERT_TYPE_SIGNING, nullptr, 0, nullptr, nullptr),
              LARK_OK);
    // Encrypts the content that came back out of the signed message, and reuses message for the
    // result.
    ASSERT_EQ(LARK_CMS_MakeEnvelopedData(ctx, 0, In(bob.certificate), content, LARK_CIPHER_SEED, message), LARK_OK);
}

TEST(Endurance, EightThreadsWorkSideBySide) {
    // The destructor of each jthread joins it, so the test ends only after the last round.
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < 8; ++thread) {
        threads.emplace_back([] {
            // The temporary Handle lives until the call returns, so each round has its own: 8
            // threads of 5 rounds make 40, none shared.
            for (int round = 0; round < 5; ++round) signVerifyAndEncrypt(Handle("DEBUG"));
        });
    }
}

TEST(Endurance, TenThousandHandlesLeakNothing) {
    const TempDir workDir;
    for (int round = 0; round < 10'000; ++round) {
        LarkApiContext* ctx = nullptr;
        Out secret;
        ASSERT_EQ(LARK_API_Init(&ctx, workDir.path().c_str()), LARK_OK);
        ASSERT_EQ(LARK_CERT_Load(ctx, In(TestPki::bob().certificate)), LARK_OK);
        ASSERT_EQ(LARK_CRYPT_GenKeyAndIV(ctx, LARK_CIPHER_SEED), LARK_OK);
        ASSERT_EQ(LARK_CRYPT_Encrypt(ctx, In("text"), secret), LARK_OK);
        // Rounds 0, 500 and so on to 9500: the longer sequence runs 20 times, on a handle that
        // already has a certificate and a key.
        if (round % 500 == 0) signVerifyAndEncrypt(ctx);
        ASSERT_EQ(LARK_API_Finish(&ctx), LARK_OK);
    }
}

}  // namespace
}  // namespace Halyard::test
