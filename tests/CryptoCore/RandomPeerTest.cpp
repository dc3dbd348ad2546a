// The generators against the Linux kernel: across fork, and when it has no entropy to give.

#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <set>

#include "CryptoCore/Engine.h"
#include "support/Files.h"
#include "support/PublicKeyEngine.h"

namespace Halyard::test {
namespace {

constexpr auto kGenerators = {AlgorithmId::FipsRandom, AlgorithmId::DesRandom};

ByteString draw(AlgorithmId id) {
    u8 bytes[16];
    EXPECT_EQ(ZCRV_GenerateRandom(id, bytes), ZCRV_OK);
    return ByteString(bytes);
}

// Makes getrandom fail with EIO for the calling process. The filter loads the number of the system
// call; on a match it falls through to the error, otherwise it skips one instruction to the
// permission. A seccomp filter cannot be taken off again, so this may run only in the child of a
// death test.
void denyEntropy() {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_getrandom, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program = {std::size(filter), filter};
    // Without the no-new-privileges flag, the kernel refuses a filter from an unprivileged
    // process, so the flag has to be set first.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        abort();
}

TEST(RandomDeathTest, ForkedProcessesDrawDifferentBytes) {
    const TempDir folder;
    for (const AlgorithmId id : kGenerators) {
        // Gives the parent's generator a state before the fork. Children that merely went on from
        // the inherited copy would all draw the same bytes.
        draw(id);
        std::set<std::string> drawn;
        for (int child = 0; child < 2; ++child) {
            // The child's memory is gone when it exits, so its bytes come back through a file.
            EXPECT_EXIT((folder.put("drawn", draw(id)), _exit(0)), testing::ExitedWithCode(0), "");
            drawn.emplace(folder.get("drawn").text());
        }
        drawn.emplace(draw(id).text());
        EXPECT_EQ(drawn.size(), 3U);
    }
}

TEST(RandomDeathTest, FailsWithoutTheKernelsEntropy) {
    for (const AlgorithmId id : kGenerators) {
        // A generator that has already been used must fail as well, not live on its earlier seed.
        draw(id);
        u8 bytes[16];
        EXPECT_EXIT((denyEntropy(), _exit(ZCRV_GenerateRandom(id, bytes))), testing::ExitedWithCode(110), "");
    }
}

TEST(RandomDeathTest, MakesNoKeyOrSignatureWithoutEntropy) {
    for (const AlgorithmId id : {AlgorithmId::Rsa512Sha1, AlgorithmId::Kcdsa1024Sha1, AlgorithmId::EcdsaSecp160r1}) {
        // Made while entropy is still available, so that the signing below fails on its own
        // account.
        const ByteString key = engineKeyPair(id).privateKey;
        EXPECT_EXIT((denyEntropy(), _exit(engineKeyPair(id).result)), testing::ExitedWithCode(110), "");
        // An exit status keeps only eight bits, and 3110 would arrive as 38. The comparison is
        // therefore made in the child, which exits with 1 if it holds.
        EXPECT_EXIT((denyEntropy(), _exit(engineSign(key, id, "m").result == 3110)), testing::ExitedWithCode(1), "");
    }
}

}  // namespace
}  // namespace Halyard::test
