// A fork from a process whose threads are inside the library: the child finds every lock of the library free.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

#include "support/Api.h"
#include "support/CaPubs.h"
#include "support/TestPki.h"
#include "support/peers/SoftHsm.h"

namespace Halyard::test {
namespace {

/// Long enough for a loaded machine under the sanitizers; a child that hangs on a lock never ends.
constexpr long kHangMs = 20'000;

long nowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000 + now.tv_nsec / 1'000'000;
}

/// One call of each family on `ctx`, which logs at DEBUG: the certificate getters, a verification, signing and
/// enveloping, and (with `token`) a token, where `sessions` opens one too. 0, or the number of the family that failed.
/// The test's own certificates and keys, taken before any fork: the fixtures that make them lock too, and a child
/// must not wait for them.
struct Material {
    ByteString certificate;
    ByteString key;
    ByteString root;
    ByteString caPubs;
};

const Material& material() {
    static const Material taken{TestPki::bob().certificate, TestPki::bob().key, TestPki::root().certificate,
                                ByteString(testCaPubs())};
    return taken;
}

int eachFamilyOnce(LarkApiContext* ctx, bool token, bool sessions) {
    const Material& bob = material();
    char notBefore[32] = "";
    char notAfter[32] = "";
    if (LARK_CERT_Load(ctx, In(bob.certificate)) || LARK_CERT_GetValidity(ctx, notBefore, notAfter)) return 1;
    if (LARK_CERT_AddTrustedCert(ctx, In(bob.root)) ||
        LARK_CERT_SetVerifyEnv1(ctx, LARK_RANGE_FULL, LARK_CHECK_NONE, 0, nullptr) ||
        LARK_CERT_SetCaPubs(ctx, In(bob.caPubs)) ||
        LARK_CERT_Verify(ctx, In(bob.certificate), LARK_CERT_TYPE_SIGNING, nullptr, 0, nullptr, nullptr)) {
        return 2;
    }
    Out message;
    if (LARK_CMS_MakeSignedData(ctx, 0, In(bob.certificate), In(bob.key), In("text"), nullptr, message) ||
        LARK_CMS_MakeEnvelopedData(ctx, 0, In(bob.certificate), In("text"), LARK_CIPHER_SEED, message)) {
        return 3;
    }
    if (!token) return 0;
    // The slots, which each process asks its copy of the module for; and, in the parent, sessions and logins, which
    // SoftHSM keeps in files that another process reading them at the same moment may see half written.
    unsigned slots[8] = {};
    unsigned slotCount = 8;
    LarkTokenInfo info{};
    if (LARK_PKCS11_GetSlotList(ctx, slots, &slotCount) || slotCount == 0 ||
        LARK_PKCS11_GetTokenInfo(ctx, slots[0], &info)) {
        return 4;
    }
    unsigned count = 0;
    if (sessions && (LARK_PKCS11_OpenSession(ctx, SoftHsm::kPin) || LARK_PKCS11_GetCertCnt(ctx, &count) ||
                     LARK_PKCS11_CloseSession(ctx))) {
        return 5;
    }
    return 0;
}

/// What became of a child: its exit code, or -1 when it had to be killed.
struct Outcome {
    int code;
    long tookMs;
};

/// A child that makes a handle logging at DEBUG and calls each family once, then ends with _exit whatever happens.
Outcome forkAndWork(const std::string& workDir, bool token) {
    const long start = nowMs();
    const pid_t child = fork();
    if (child == 0) {
        int code = 9;
        try {
            LarkApiContext* ctx = nullptr;
            code = LARK_API_Init(&ctx, workDir.c_str()) == LARK_OK &&
                           (!token || LARK_MEDIA_Load(ctx, SoftHsm::kModule) == LARK_OK)
                       ? eachFamilyOnce(ctx, token, false)
                       : 8;
            if (LARK_API_Finish(&ctx) != LARK_OK) code = 7;
        } catch (...) {
        }
        _exit(code);
    }
    if (child < 0) return {-2, 0};
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (nowMs() - start > kHangMs) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return {-1, nowMs() - start};
        }
        usleep(200);
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), nowMs() - start};
}

/// Who calls the token: a module that a thread of the parent is calling when another forks is left to the child as it
/// was at that instant, half-way through the call, which is the module's to answer for and no lock of the library's.
enum class TokenIn : bool { Parent, Child };

struct ForkRow {
    int threads;
    int forks;
    TokenIn token;
};

class ForkInsideTheLibrary : public testing::TestWithParam<ForkRow> {
protected:
    static void SetUpTestSuite() {
        material();
        hsm = new SoftHsm;
        const Handle setup;
        ASSERT_EQ(LARK_MEDIA_Load(setup, SoftHsm::kModule), LARK_OK);
        ASSERT_EQ(LARK_PKCS11_InitToken(setup, SoftHsm::kSoPin, SoftHsm::kPin), LARK_OK) << setup.error();
    }
    static void TearDownTestSuite() {
        delete hsm;
        hsm = nullptr;
    }

    /// Forks `forks` times while `threads` threads loop through every family, each with a handle of its own.
    void run(const ForkRow& row) const {
        std::atomic<bool> done{false};
        std::atomic<int> failures{0};
        std::atomic<int> failedFamily{0};
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < row.threads; ++thread) {
            // One thread calls the token: the module is loaded once for the process, and its C_Initialize is not
            // made for several callers at once.
            threads.emplace_back([&, token = thread == 0 && row.token == TokenIn::Parent] {
                const Handle handle("DEBUG");
                if (token && LARK_MEDIA_Load(handle, SoftHsm::kModule) != LARK_OK) ++failures;
                while (!done) {
                    if (const int family = eachFamilyOnce(handle, token, token); family != 0) {
                        ++failures;
                        failedFamily = family;
                    }
                }
            });
        }
        // The child's handle logs at DEBUG too, to a folder of its own.
        const TempDir childDir;
        childDir.put("_LARK_DO_LOG", "[LOG_INFO]\nLOG_TYPE=FILE\nLOG_LEVEL=DEBUG\n");
        long slowest = 0;
        int hung = 0;
        std::vector<int> codes;
        for (int round = 0; round < row.forks && hung == 0; ++round) {
            const Outcome outcome = forkAndWork(childDir.path(), row.token == TokenIn::Child);
            slowest = std::max(slowest, outcome.tookMs);
            if (outcome.code == -1) ++hung;
            if (outcome.code != 0) codes.push_back(outcome.code);
        }
        done = true;
        threads.clear();
        EXPECT_EQ(hung, 0) << "a child hung";
        EXPECT_TRUE(codes.empty()) << codes.size() << " children failed, the first with " << codes.front();
        EXPECT_EQ(failures, 0) << "threads of the parent failed, in family " << failedFamily;
        std::printf("%d threads, %d forks: the slowest child took %ld ms\n", row.threads, row.forks, slowest);
    }

    static SoftHsm* hsm;
};

SoftHsm* ForkInsideTheLibrary::hsm = nullptr;

std::string nameOf(const testing::TestParamInfo<ForkRow>& row) {
    return std::to_string(row.param.threads) + "Threads" +
           (row.param.token == TokenIn::Parent ? "TokenInParent" : "TokenInChild");
}

TEST_P(ForkInsideTheLibrary, LeavesTheChildNoLockHeld) {
#if defined(__SANITIZE_ADDRESS__)
    // Seen with GCC 12: a child hangs in the sanitizer's own allocator, whose lock another thread held at the fork.
    GTEST_SKIP() << "the address sanitizer's allocator is not held across fork(), so a child may wait for it forever, "
                    "whatever this library does; the table runs in the other builds";
#endif
    run(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Rows, ForkInsideTheLibrary,
                         testing::Values(ForkRow{2, 40, TokenIn::Parent}, ForkRow{4, 40, TokenIn::Parent},
                                         ForkRow{8, 40, TokenIn::Parent}, ForkRow{2, 40, TokenIn::Child},
                                         ForkRow{8, 40, TokenIn::Child}),
                         nameOf);

// A thousand forks each: run with --gtest_also_run_disabled_tests.
INSTANTIATE_TEST_SUITE_P(DISABLED_Thousand, ForkInsideTheLibrary,
                         testing::Values(ForkRow{2, 1000, TokenIn::Parent}, ForkRow{8, 1000, TokenIn::Parent},
                                         ForkRow{2, 1000, TokenIn::Child}, ForkRow{8, 1000, TokenIn::Child}),
                         nameOf);

}  // namespace
}  // namespace Halyard::test
