// A fork from a process whose threads are inside the library: the child finds every lock of the library free.

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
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
#include "support/HttpServer.h"
#include "support/TestPki.h"
#include "support/peers/Issuer.h"
#include "support/peers/SoftHsm.h"
#include "whole/Children.h"

namespace Halyard::test {
namespace {

/// The test's own certificates and keys, taken before any fork: the fixtures that make them lock too, and a child
/// must not wait for them.
struct Material {
    ByteString certificate;
    ByteString key;
    ByteString root;
    ByteString caPubs;
    /// The CA's list, empty, served on loopback by the parent to its threads and its children alike.
    HttpServer crlServer{[crl = issueCrl({})](const HttpRequest&) { return httpResponse(crl); }};
    /// Bob's key again, in a certificate whose distribution point is that server.
    ByteString listed =
        issueCertificate({.extensions = userExtensions() + "crlDistributionPoints = URI:" + crlServer.url() + "\n"})
            .certificate;
    /// The key ID of Bob's key on the token, once written there.
    ByteString keyId;
};

Material& material() {
    static Material taken{TestPki::bob().certificate, TestPki::bob().key, TestPki::root().certificate,
                          ByteString(testCaPubs())};
    return taken;
}

/// The token calls of both sides, where the child calls the token too. No thread of the parent may be inside the module
/// at the fork: SoftHSM, reset on fork or not, has locks of its own that such a thread holds, and the child's
/// C_Initialize waits for them for ever (PKCS #11 makes no module answer for a fork in the middle of a call). Nor may
/// the child call it beside the parent: two processes that read and write SoftHSM's token files at once make one of
/// them find the token unrecognised. So the threads of the parent share this lock around their token calls, the
/// forking thread holds it alone across fork(), and the child alone around its own; the rest of the library goes on
/// in both meanwhile. It lives in memory that parent and child share.
class TokenGate {
public:
    TokenGate()
        : m_lock(static_cast<pthread_rwlock_t*>(
              mmap(nullptr, sizeof(pthread_rwlock_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0))) {
        pthread_rwlockattr_t attributes;
        pthread_rwlockattr_init(&attributes);
        pthread_rwlockattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
        pthread_rwlockattr_setkind_np(&attributes, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
        pthread_rwlock_init(m_lock, &attributes);
        pthread_rwlockattr_destroy(&attributes);
    }
    ~TokenGate() {
        pthread_rwlock_destroy(m_lock);
        munmap(m_lock, sizeof *m_lock);
    }
    TokenGate(const TokenGate&) = delete;
    TokenGate& operator=(const TokenGate&) = delete;

    /// For a thread of the parent; false where a child that hung keeps it shut.
    bool share() {
        timespec deadline{};
        clock_gettime(CLOCK_REALTIME, &deadline);
        deadline.tv_sec += kHangMs / 1000 + 5;
        return pthread_rwlock_timedrdlock(m_lock, &deadline) == 0;
    }
    void holdAlone() { pthread_rwlock_wrlock(m_lock); }
    void release() { pthread_rwlock_unlock(m_lock); }

private:
    pthread_rwlock_t* m_lock;
};

/// One call of each family on `ctx`, which logs at DEBUG, but the token's: the certificate getters, a verification
/// without and one with a CRL, signing and enveloping. 0, or the number of the family that failed.
int eachFamilyOnce(LarkApiContext* ctx) {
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
    if (LARK_CERT_SetVerifyEnv1(ctx, LARK_RANGE_FULL, LARK_CHECK_CRL, 0, nullptr) ||
        LARK_CERT_Verify(ctx, In(bob.listed), LARK_CERT_TYPE_SIGNING, nullptr, 0, nullptr, nullptr)) {
        return 3;
    }
    Out message;
    if (LARK_CMS_MakeSignedData(ctx, 0, In(bob.certificate), In(bob.key), In("text"), nullptr, message) ||
        LARK_CMS_MakeEnvelopedData(ctx, 0, In(bob.certificate), In("text"), LARK_CIPHER_SEED, message)) {
        return 4;
    }
    return 0;
}

/// The token's family on `ctx`, which has loaded SoftHSM: its slots, and a session that signs with Bob's key. 0, or
/// the number of the step that failed.
int tokenFamilyOnce(LarkApiContext* ctx) {
    unsigned slots[8] = {};
    unsigned slotCount = 8;
    LarkTokenInfo info{};
    if (LARK_PKCS11_GetSlotList(ctx, slots, &slotCount) || slotCount == 0 ||
        LARK_PKCS11_GetTokenInfo(ctx, slots[0], &info)) {
        return 5;
    }
    unsigned count = 0;
    Out signature;
    if (LARK_PKCS11_OpenSession(ctx, SoftHsm::kPin) || LARK_PKCS11_GetCertCnt(ctx, &count) || count != 1 ||
        LARK_PKCS11_Sign(ctx, In(material().keyId), In("text"), signature) || LARK_PKCS11_CloseSession(ctx)) {
        return 6;
    }
    return 0;
}

/// What became of a child: its exit code, or -1 when it had to be killed.
struct Outcome {
    int code;
    long tookMs;
};

/// A child that makes a handle logging at DEBUG and calls each family once, with `gate` the token's too, then ends with
/// _exit whatever happens.
Outcome forkAndWork(const std::string& workDir, TokenGate* gate) {
    const long start = nowMs();
    if (gate) gate->holdAlone();
    const pid_t child = fork();
    if (child == 0) {
        int code = 9;
        try {
            LarkApiContext* ctx = nullptr;
            code = LARK_API_Init(&ctx, workDir.c_str()) == LARK_OK ? eachFamilyOnce(ctx) : 8;
            if (code == 0 && gate) {
                // The module's first use in the child, which initialises it afresh, up to its finalisation.
                gate->holdAlone();
                code = LARK_MEDIA_Load(ctx, SoftHsm::kModule) == LARK_OK ? tokenFamilyOnce(ctx) : 8;
                if (LARK_API_Finish(&ctx) != LARK_OK) code = 7;
                gate->release();
            }
            if (ctx && LARK_API_Finish(&ctx) != LARK_OK) code = 7;
        } catch (...) {
        }
        _exit(code);
    }
    if (gate) gate->release();
    if (child < 0) return {-2, 0};
    const int code = reap(child, start);
    return {code, nowMs() - start};
}

/// Who calls the token: every thread of the parent, and the child too or not. A module that a thread of the parent is
/// calling when another forks is left to the child as it was at that instant, half-way through the call, which is the
/// module's to answer for and no lock of the library's: so where the child calls it too, the threads keep out of it
/// at the fork, and it out of their way (TokenGate). The child's first handle initialises the module afresh, as PKCS
/// #11 asks, and SoftHSM (told to reset on fork) starts anew there.
enum class TokenIn : bool { Parent, AlsoChild };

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
        ASSERT_EQ(LARK_PKCS11_OpenSession(setup, SoftHsm::kPin), LARK_OK) << setup.error();
        ASSERT_EQ(LARK_PKCS11_WriteCertAndPriKey(setup, In(material().certificate), In(material().key)), LARK_OK)
            << setup.error();
        unsigned type = 0;
        Out subject;
        Out keyId;
        ASSERT_EQ(LARK_PKCS11_GetCertInfo(setup, 0, &type, subject, keyId), LARK_OK) << setup.error();
        material().keyId = ByteString(keyId.view());
    }
    static void TearDownTestSuite() {
        delete hsm;
        hsm = nullptr;
    }

    /// Forks `forks` times while `threads` threads loop through every family, each with a handle of its own.
    void run(const ForkRow& row) const {
        std::atomic<bool> done{false};
        TokenGate gate;
        TokenGate* const gateOrNone = row.token == TokenIn::AlsoChild ? &gate : nullptr;
        std::atomic<int> failures{0};
        std::atomic<int> failedFamily{0};
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < row.threads; ++thread) {
            threads.emplace_back([&] {
                const Handle handle("DEBUG");
                if (LARK_MEDIA_Load(handle, SoftHsm::kModule) != LARK_OK) ++failures;
                while (!done) {
                    int family = eachFamilyOnce(handle);
                    if (family == 0 && !gateOrNone) family = tokenFamilyOnce(handle);
                    if (family == 0 && gateOrNone) {
                        family = gateOrNone->share() ? tokenFamilyOnce(handle) : 10;
                        if (family != 10) gateOrNone->release();
                    }
                    if (family != 0) {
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
            const Outcome outcome = forkAndWork(childDir.path(), gateOrNone);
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
           (row.param.token == TokenIn::Parent ? "TokenInParent" : "TokenAlsoInChild");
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
                                         ForkRow{8, 40, TokenIn::Parent}, ForkRow{2, 40, TokenIn::AlsoChild},
                                         ForkRow{8, 40, TokenIn::AlsoChild}),
                         nameOf);

// A thousand forks each: run with --gtest_also_run_disabled_tests.
INSTANTIATE_TEST_SUITE_P(DISABLED_Thousand, ForkInsideTheLibrary,
                         testing::Values(ForkRow{2, 1000, TokenIn::Parent}, ForkRow{8, 1000, TokenIn::Parent},
                                         ForkRow{2, 1000, TokenIn::AlsoChild}, ForkRow{8, 1000, TokenIn::AlsoChild}),
                         nameOf);

}  // namespace
}  // namespace Halyard::test
