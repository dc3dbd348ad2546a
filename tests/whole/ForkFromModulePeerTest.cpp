// A fork from inside a module's entry point, constructor or destructor returns on both sides; and forks beside threads
// that lock the work directory's trust-list record leave the child no lock of the parent's.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>
#include <thread>
#include <vector>

#include "LarkApi/verify/TrustLists.h"
#include "support/Api.h"
#include "support/CaPubs.h"
#include "support/HttpServer.h"
#include "support/ScopedEnv.h"
#include "support/TestCard.h"
#include "support/TestToken.h"
#include "whole/Children.h"

namespace Halyard::test {
namespace {

/// Memory that a process shares with the processes it forks.
template <class T>
class Shared {
public:
    Shared() : m_value(new (mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0)) T{}) {}
    ~Shared() { munmap(m_value, sizeof(T)); }
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;
    T* operator->() const { return m_value; }

private:
    T* m_value;
};

// ---- A fork from inside a module ----

constexpr int kNotReached = -1;

/// What the two sides of the fork that a module made saw: [0] the process that called the export, [1] its child.
struct Sides {
    int exported[2] = {kNotReached, kNotReached};  ///< the export's status
    int after[2] = {kNotReached, kNotReached};     ///< 0 when every later call succeeded, or the step that failed
    int child = kNotReached;                       ///< how the child ended, as the caller saw it
    pid_t childPid = 0;
};

Sides* g_sides = nullptr;
pid_t g_caller = 0;

int side() {
    return getpid() == g_caller ? 0 : 1;
}

/// Called on both sides, as the export returns in each.
int report(int status) {
    if (side() == 1) g_sides->childPid = getpid();
    g_sides->exported[side()] = status;
    return status;
}

/// Makes `module` fork once, from inside `entry`, after it has done its work there.
void forkInside(ForwardingModule& module, const std::string& entry) {
    module.tamper = [entry, forked = false](const std::string& function, const Word*) mutable {
        if (function != entry || forked) return;
        forked = true;
        fork();
    };
}

/// Every lock of the library once more, on a new handle that logs: a card written and erased, and a token opened and
/// closed, each loaded and unloaded. 0, or the step that failed.
int everyLockAgain() {
    {
        TestCard card;
        const Handle handle("DEBUG");
        if (LARK_MEDIA_Load(handle, card.path()) != LARK_OK) return 11;
        if (LARK_MEDIA_CARD_WriteCert(handle, 1, TestCard::kPin, In(TestPki::bob().certificate)) != LARK_OK) return 12;
        if (LARK_MEDIA_CARD_DeleteCert(handle, 1, TestCard::kPin) != LARK_OK) return 13;
    }
    const TestToken token;
    const Handle handle("DEBUG");
    if (LARK_MEDIA_Load(handle, token.path()) != LARK_OK) return 14;
    if (LARK_PKCS11_OpenSession(handle, TestToken::kPin) != LARK_OK) return 15;
    if (LARK_PKCS11_CloseSession(handle) != LARK_OK) return 16;
    return LARK_MEDIA_Unload(handle) == LARK_OK ? 0 : 17;
}

struct ModuleRow {
    const char* entry;
    /// Sets the module up to fork inside the entry point, and calls the export that reaches it, reporting its status.
    std::function<void()> scene;
};

/// The scene runs in a process of its own, which the test kills when it hangs, with one thread alone.
Sides run(const ModuleRow& row) {
    const Shared<Sides> sides;
    const pid_t caller = fork();
    if (caller == 0) {
        g_sides = sides.operator->();
        g_caller = getpid();
        int after = 0;
        try {
            row.scene();
            after = everyLockAgain();
        } catch (...) {
            after = 10;
        }
        sides->after[side()] = after;
        if (side() == 1) _exit(0);
        // The child that the module made, this process's only one, is given half the time that the test gives.
        int status = 0;
        pid_t reaped = 0;
        const long start = nowMs();
        while ((reaped = waitpid(-1, &status, WNOHANG)) == 0 && nowMs() - start < kHangMs / 2) usleep(500);
        if (reaped == 0 && sides->childPid > 0) kill(sides->childPid, SIGKILL);
        sides->child = reaped > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : kNotReached;
        _exit(0);
    }
    const int code = reap(caller);
    EXPECT_EQ(code, 0) << row.entry << ": the caller hung or failed";
    return *sides.operator->();
}

ByteString certificate() {
    return TestPki::bob().certificate;
}

const ModuleRow kModuleRows[] = {
    {"C_Initialize",
     [] {
         TestToken token;
         forkInside(token, "C_Initialize");
         const Handle handle;
         ASSERT_EQ(LARK_MEDIA_Load(handle, token.path()), LARK_OK);
         report(LARK_PKCS11_OpenSession(handle, TestToken::kPin));
     }},
    {"C_Login",
     [] {
         TestToken token;
         forkInside(token, "C_Login");
         const Handle handle;
         ASSERT_EQ(LARK_MEDIA_Load(handle, token.path()), LARK_OK);
         report(LARK_PKCS11_OpenSession(handle, TestToken::kPin));
     }},
    {"C_Finalize",
     [] {
         TestToken token;
         forkInside(token, "C_Finalize");
         const Handle handle;
         ASSERT_EQ(LARK_MEDIA_Load(handle, token.path()), LARK_OK);
         ASSERT_EQ(LARK_PKCS11_OpenSession(handle, TestToken::kPin), LARK_OK);
         report(LARK_PKCS11_CloseSession(handle));
     }},
    {"PKI_STORAGE_Write",
     [] {
         TestCard card;
         forkInside(card, "PKI_STORAGE_Write");
         const Handle handle;
         ASSERT_EQ(LARK_MEDIA_Load(handle, card.path()), LARK_OK);
         report(LARK_MEDIA_CARD_WriteCert(handle, 1, TestCard::kPin, In(certificate())));
     }},
    {"PKI_STORAGE_Delete",
     [] {
         TestCard card;
         const Handle handle;
         ASSERT_EQ(LARK_MEDIA_Load(handle, card.path()), LARK_OK);
         ASSERT_EQ(LARK_MEDIA_CARD_WriteCert(handle, 1, TestCard::kPin, In(certificate())), LARK_OK);
         forkInside(card, "PKI_STORAGE_Delete");
         report(LARK_MEDIA_CARD_DeleteCert(handle, 1, TestCard::kPin));
     }},
    {"constructor",
     [] {
         const ScopedEnv forks("LARK_TEST_FORK_IN", "constructor");
         const Handle handle;
         report(LARK_MEDIA_Load(handle, LARK_FORKING_MODULE));
     }},
    {"destructor",
     [] {
         const Handle handle;
         ASSERT_EQ(LARK_MEDIA_Load(handle, LARK_FORKING_MODULE), LARK_OK);
         const ScopedEnv forks("LARK_TEST_FORK_IN", "destructor");
         report(LARK_MEDIA_Unload(handle));
     }},
};

class ForkFromAModule : public testing::TestWithParam<ModuleRow> {};

TEST_P(ForkFromAModule, ReturnsInParentAndChildWithTheExportsStatus) {
    // The certificate before any fork, so that neither side makes it.
    certificate();
    const Sides sides = run(GetParam());
    for (const int at : {0, 1}) {
        SCOPED_TRACE(at == 0 ? "the parent" : "the child");
        EXPECT_EQ(sides.exported[at], LARK_OK);
        EXPECT_EQ(sides.after[at], 0);
    }
    EXPECT_EQ(sides.child, 0);
}

INSTANTIATE_TEST_SUITE_P(Entries, ForkFromAModule, testing::ValuesIn(kModuleRows),
                         [](const testing::TestParamInfo<ModuleRow>& row) { return std::string(row.param.entry); });

// ---- Forks beside threads that check trust lists ----

constexpr char kRootDn[] = "cn=Root CA,ou=Test,o=Larkspur,c=KR";

/// The lock of the work directory's trust-list record, taken for a moment by a holder of the test's own.
bool lockIsFree(const std::string& workDir) {
    const int holder = open((workDir + "/cache/TrustLists/.lock").c_str(), O_RDONLY | O_CLOEXEC);
    if (holder < 0) return false;
    const bool taken = flock(holder, LOCK_EX | LOCK_NB) == 0;
    close(holder);
    return taken;
}

/// A handle on the shared work directory that asks `server` for the root's list. Null when it could not be made.
LarkApiContext* trustingHandle(const std::string& workDir, const std::string& conf) {
    LarkApiContext* ctx = nullptr;
    if (LARK_API_Init(&ctx, workDir.c_str()) != LARK_OK) return nullptr;
    if (LARK_API_SetConfFile(ctx, conf.c_str()) || LARK_CERT_AddTrustedCert(ctx, In(TestPki::root().certificate)) ||
        LARK_CERT_SetVerifyEnv1(ctx, LARK_RANGE_FULL, LARK_CHECK_NONE, 0, nullptr) ||
        LARK_CERT_SetVerifyEnv2(ctx, "20210601000000Z", nullptr, nullptr) ||
        LARK_CERT_SetCaPubs(ctx, In(caPubsOf({foreignRoot().certificate})))) {
        LARK_API_Finish(&ctx);
        return nullptr;
    }
    return ctx;
}

/// A check of the list, and a verification that records its number under the lock. 0, or the step that failed.
int checkTrust(LarkApiContext* ctx, ByteView user) {
    u8 trusted = 9;
    if (LARK_UTIL_IsTrustCert(ctx, In(TestPki::root().certificate), In(foreignRoot().certificate), &trusted) ||
        trusted != 1) {
        return 1;
    }
    return LARK_CERT_Verify(ctx, In(user), LARK_CERT_TYPE_ANY, nullptr, 0, nullptr, nullptr) == LARK_OK ? 0 : 2;
}

struct TrustRow {
    int threads;
    int forks;
};

TEST(ForkBesideTrustLists, TheChildHoldsNoLockOfTheParentsAndChecksOnItsOwn) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator is not held across fork(), so a child may wait for it forever, "
                    "whatever this library does; the table runs in the other builds";
#endif
    const TrustRow rows[] = {{2, 40}, {8, 40}};
    const ByteString list = issueTrustList({});
    const ByteString user = issueCertificate({.issuer = foreignRoot()}).certificate;
    const HttpServer web([&](const HttpRequest&) { return httpResponse(list); });
    for (const TrustRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.threads) + " threads");
        const TempDir workDir;
        workDir.put("_LARK_DO_LOG", "[LOG_INFO]\nLOG_TYPE=FILE\nLOG_LEVEL=DEBUG\n");
        const std::string conf = workDir.put(
            "lark.conf",
            std::string("[LARK_OPTION]\nTIME_OUT=5\n[VALIDATOIN_OPTION]\nCA_INFO_COUNT=1\n[CA_INFO1]\nCA_DN=") +
                kRootDn + "\nDIR_URL=http://127.0.0.1:" + std::to_string(web.port()) + "\nCTL_DN=" + kRootDn + "\n");
        {
            LarkApiContext* first = trustingHandle(workDir.path(), conf);
            ASSERT_NE(first, nullptr);
            ASSERT_EQ(checkTrust(first, user), 0);
            LARK_API_Finish(&first);
        }
        std::atomic<bool> done{false};
        std::atomic<int> failures{0};
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < row.threads; ++thread) {
            threads.emplace_back([&] {
                LarkApiContext* ctx = trustingHandle(workDir.path(), conf);
                if (!ctx) ++failures;
                while (ctx && !done) {
                    if (checkTrust(ctx, user) != 0) ++failures;
                }
                if (ctx) LARK_API_Finish(&ctx);
            });
        }
        int lockedPastASecond = 0;
        std::vector<int> codes;
        for (int round = 0; round < row.forks; ++round) {
            int release[2] = {-1, -1};
            ASSERT_EQ(pipe(release), 0);
            const long start = nowMs();
            const pid_t child = fork();
            if (child == 0) {
                close(release[1]);
                LarkApiContext* ctx = trustingHandle(workDir.path(), conf);
                const int code = ctx ? checkTrust(ctx, user) : 3;
                // Alive until the parent has taken the lock, or given up on it.
                char go = 0;
                (void)!read(release[0], &go, 1);
                _exit(code);
            }
            close(release[0]);
            bool isFree = false;
            while (!(isFree = lockIsFree(workDir.path())) && nowMs() - start < 1000) usleep(200);
            if (!isFree) ++lockedPastASecond;
            close(release[1]);
            if (const int code = reap(child); code != 0) codes.push_back(code);
        }
        done = true;
        threads.clear();
        EXPECT_EQ(lockedPastASecond, 0) << "the record's lock stayed held past a second of a child's start";
        EXPECT_TRUE(codes.empty()) << codes.size() << " children failed, the first with " << codes.front();
        EXPECT_EQ(failures, 0) << "threads of the parent failed";
    }
}

}  // namespace
}  // namespace Halyard::test
