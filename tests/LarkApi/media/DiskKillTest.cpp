// A process killed at each step by which a key file changes on disk: before each rename, link, unlink and fsync that
// the library makes, in turn. The steps are counted by wrappers of those calls, which this program puts before the C
// library's for the library linked into it.
#ifdef __linux__

#include <gmock/gmock.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/Api.h"
#include "support/TestPki.h"

namespace {

/// Which step stops the process (-1: none), how many have been taken, and what runs just before the first.
std::atomic<int> g_stopAt = -1;
std::atomic<int> g_steps = 0;
std::atomic<bool> g_counting = false;
void (*g_beforeFirst)() = nullptr;

/// Which of the threads that a test sets going this one is (0: none), and what runs before each of its steps.
thread_local int t_thread = 0;
std::function<void(int thread, const char* call)> g_beforeStep;

void step(const char* call) {
    if (t_thread != 0 && g_beforeStep) g_beforeStep(t_thread, call);
    if (!g_counting) return;
    const int taken = g_steps++;
    if (taken == 0 && g_beforeFirst) {
        g_counting = false;
        g_beforeFirst();
        g_counting = true;
    }
    if (taken == g_stopAt) raise(SIGKILL);
}

}  // namespace

extern "C" {

int renameat(int from, const char* name, int to, const char* newName) {
    step("renameat");
    return static_cast<int>(syscall(SYS_renameat2, from, name, to, newName, 0));
}

int linkat(int from, const char* name, int to, const char* newName, int flags) {
    step("linkat");
    return static_cast<int>(syscall(SYS_linkat, from, name, to, newName, flags));
}

int unlinkat(int folder, const char* name, int flags) {
    step("unlinkat");
    return static_cast<int>(syscall(SYS_unlinkat, folder, name, flags));
}

int fsync(int file) {
    step("fsync");
    return static_cast<int>(syscall(SYS_fsync, file));
}

}  // extern "C"

namespace Halyard::test {
namespace {

constexpr const char* kOld = "password-old";
constexpr const char* kOther = "password-other";
constexpr const char* kChanged = "password-changed";

struct Folder {
    Handle handle;
    /// Another writer, of the caller's too.
    Handle writer;
    std::string key = handle.workDir.path("signPri.key");

    /// Under which password the key file opens.
    std::string holds() const {
        Out read;
        for (const char* password : {kOld, kOther, kChanged}) {
            if (LARK_MEDIA_DISK_ReadPriKey(handle, key.c_str(), password, read) == LARK_OK) return password;
        }
        return "nothing";
    }

    /// The names under which a delete holds a file aside.
    std::vector<std::string> asides() const {
        std::vector<std::string> found;
        for (const std::string& name : handle.workDir.files())
            if (name.starts_with(".larkdel")) found.push_back(name);
        return found;
    }
};

const Folder* g_folder = nullptr;

/// Runs `cut` in a child that is killed before its step `stopAt` (-1: never), and gives how many steps it took, or -1
/// when it was killed.
int runCut(const std::function<void()>& cut, int stopAt) {
    const pid_t child = fork();
    if (child == 0) {
        g_stopAt = stopAt;
        g_counting = true;
        cut();
        g_counting = false;
        _exit(std::min(g_steps.load(), 250));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? -1 : WEXITSTATUS(status);
}

// The next call in the folder, whichever it is, finds what the cut left: the old key or the new one under its name,
// and a file that a delete held aside put back. A reader puts it back when the name is missing.
TEST(DiskKill, EveryStepOfADeleteAWriteOrAChangeOfPasswordLeavesTheOldKeyOrTheNewOne) {
    struct Case {
        const char* what;
        void (*cut)(const Folder&);
        /// Another writer's key, told written, just before the cut's first step.
        bool besideAWriter;
        /// What the name may hold after a cut at some step, and what it holds after the whole.
        std::vector<std::string> cutHolds;
        std::string wholeHolds;
    };
    const Case cases[] = {
        {"a delete",
         [](const Folder& folder) { LARK_MEDIA_DISK_DeletePriKey(folder.handle, kOld, folder.key.c_str()); },
         false,
         {kOld},
         "nothing"},
        {"a delete beside a writer",
         [](const Folder& folder) { LARK_MEDIA_DISK_DeletePriKey(folder.handle, kOld, folder.key.c_str()); },
         true,
         {kOther},
         kOther},
        {"a write",
         [](const Folder& folder) {
             LARK_MEDIA_DISK_WritePriKey(folder.handle, LARK_CIPHER_SEED, folder.key.c_str(), kOther,
                                         In(TestPki::bob().key));
         },
         false,
         {kOld, kOther},
         kOther},
        {"a change of password, written back",
         [](const Folder& folder) {
             Out encrypted;
             Out changed;
             if (LARK_MEDIA_DISK_ReadPriKey(folder.handle, folder.key.c_str(), nullptr, encrypted) != LARK_OK ||
                 LARK_PRIKEY_ChangePasswd(folder.handle, kOld, kChanged, encrypted, changed) != LARK_OK) {
                 _exit(255);
             }
             LARK_MEDIA_DISK_WritePriKey(folder.handle, 0, folder.key.c_str(), nullptr, changed);
         },
         false,
         {kOld, kChanged},
         kChanged},
    };
    const char* laterCalls[] = {"a reader", "a writer of another file", "a delete of another file"};
    for (const Case& c : cases) {
        int steps = 0;
        for (int stopAt = -1; stopAt < steps; ++stopAt) {
            const std::string later = laterCalls[static_cast<size_t>(stopAt + 1) % std::size(laterCalls)];
            SCOPED_TRACE(testing::Message() << c.what << ", killed before step " << stopAt << ", then " << later);
            const Folder folder;
            ASSERT_EQ(LARK_MEDIA_DISK_WritePriKey(folder.handle, LARK_CIPHER_SEED, folder.key.c_str(), kOld,
                                                  In(TestPki::alice().key)),
                      LARK_OK);
            g_folder = &folder;
            g_beforeFirst = nullptr;
            if (c.besideAWriter) {
                g_beforeFirst = [] {
                    if (LARK_MEDIA_DISK_WritePriKey(g_folder->writer, LARK_CIPHER_SEED, g_folder->key.c_str(), kOther,
                                                    In(TestPki::bob().key)) != LARK_OK) {
                        _exit(254);
                    }
                };
            }
            const int taken = runCut([&] { c.cut(folder); }, stopAt);
            g_beforeFirst = nullptr;
            if (stopAt < 0) {
                ASSERT_GT(taken, 0);
                ASSERT_LT(taken, 250);
                steps = taken;
            } else {
                ASSERT_EQ(taken, -1) << "not killed";
            }

            Out read;
            if (later == "a reader") {
                LARK_MEDIA_DISK_ReadPriKey(folder.handle, folder.key.c_str(), kOld, read);
            } else if (later == "a writer of another file") {
                ASSERT_EQ(LARK_MEDIA_DISK_WriteFile(folder.handle, folder.handle.workDir.path("other.bin").c_str(),
                                                    In("other")),
                          LARK_OK);
                EXPECT_THAT(folder.asides(), testing::IsEmpty());
            } else {
                LARK_MEDIA_DISK_DeleteCert(folder.handle, folder.handle.workDir.path("missing.cer").c_str());
                EXPECT_THAT(folder.asides(), testing::IsEmpty());
            }
            if (stopAt < 0) {
                EXPECT_EQ(folder.holds(), c.wholeHolds);
            } else {
                EXPECT_THAT(c.cutHolds, testing::Contains(folder.holds()));
            }
        }
        EXPECT_GE(steps, 2) << c.what;
    }
}

// Two deletes of one process that opened the same key, and a writer that replaces it between their moves aside: the
// second's move of the writer's file never lands where the first holds the old one, which the first then removes.
TEST(DiskKill, TwoDeletesOfOneKeyBesideAWriterLoseNotTheWritersKey) {
    const Folder folder;
    const Handle second;
    ASSERT_EQ(LARK_MEDIA_DISK_WritePriKey(folder.handle, LARK_CIPHER_SEED, folder.key.c_str(), kOld,
                                          In(TestPki::alice().key)),
              LARK_OK);
    std::atomic<int> stage = 0;
    const auto waitFor = [&](int wanted) {
        for (int i = 0; i < 10000 && stage.load() < wanted; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    std::atomic<int> written = -1;
    std::atomic<int> secondSteps = 0;
    g_beforeStep = [&](int thread, const char* call) {
        if (thread == 2) {
            const int taken = secondSteps++;
            // The second has read the old key and would move its name aside: it waits for the writer.
            if (taken == 0) {
                stage = 1;
                waitFor(2);
            } else if (taken == 1) {
                // Its file is aside: the first ends before it looks again.
                waitFor(3);
            }
            return;
        }
        if (std::string_view(call) == "renameat") waitFor(1);
        if (std::string_view(call) != "unlinkat" || stage.load() != 1) return;
        // The first holds the old key aside and has checked it: a writer puts its key in, and the second moves it.
        t_thread = 0;
        written = LARK_MEDIA_DISK_WritePriKey(folder.writer, LARK_CIPHER_SEED, folder.key.c_str(), kOther,
                                              In(TestPki::bob().key));
        t_thread = 1;
        stage = 2;
        for (int i = 0; i < 10000 && secondSteps.load() < 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    std::thread first([&] {
        t_thread = 1;
        EXPECT_EQ(LARK_MEDIA_DISK_DeletePriKey(folder.handle, kOld, folder.key.c_str()), LARK_OK);
        t_thread = 0;
        stage = 3;
    });
    std::thread other([&] {
        t_thread = 2;
        LARK_MEDIA_DISK_DeletePriKey(second, kOld, folder.key.c_str());
        t_thread = 0;
    });
    first.join();
    other.join();
    g_beforeStep = nullptr;
    EXPECT_EQ(written.load(), LARK_OK);
    EXPECT_EQ(folder.holds(), kOther);
    EXPECT_THAT(folder.asides(), testing::IsEmpty());
}

/// When the process `process` started, as /proc/<pid>/stat gives it (field 22, counted after the command's ')').
std::string startOf(pid_t process) {
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 22; ++i) fields >> field;
    return field;
}

// A file held aside by a delete that is gone goes back at the next read of its name, even when another process has
// taken the number of the one that held it; one that a delete still at work holds stays aside.
TEST(DiskKill, AFileHeldAsideGoesBackOnceItsHolderIsGoneThoughItsNumberLivesOn) {
    const pid_t sleeper = fork();
    if (sleeper == 0) {
        pause();
        _exit(0);
    }
    ASSERT_GT(sleeper, 0);
    const std::string sleeperStart = startOf(sleeper);
    ASSERT_FALSE(sleeperStart.empty());
    struct Case {
        const char* holder;
        pid_t process;
        std::string start;
        bool putBack;
    };
    const Case cases[] = {
        {"a live process", sleeper, sleeperStart, false},
        {"a process gone, whose number a live one took", sleeper, "1", true},
        {"this process, at no delete", getpid(), startOf(getpid()), true},
        {"a process gone, whose number this one took", getpid(), "1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holder);
        const Folder folder;
        ASSERT_EQ(LARK_MEDIA_DISK_WritePriKey(folder.handle, LARK_CIPHER_SEED, folder.key.c_str(), kOld,
                                              In(TestPki::alice().key)),
                  LARK_OK);
        const std::string aside =
            folder.handle.workDir.path(".larkdel" + std::to_string(c.process) + '-' + c.start + "-1-1-signPri.key");
        ASSERT_EQ(rename(folder.key.c_str(), aside.c_str()), 0);
        Out read;
        EXPECT_EQ(LARK_MEDIA_DISK_ReadPriKey(folder.handle, folder.key.c_str(), kOld, read) == LARK_OK, c.putBack);
        EXPECT_EQ(folder.asides().empty(), c.putBack);
    }
    kill(sleeper, SIGKILL);
    waitpid(sleeper, nullptr, 0);
}

// A delete at work in a child that this process forked after deleting a key of its own: its file stays aside while it
// lives, and goes back once it is killed.
TEST(DiskKill, AFileHeldAsideByAForkedDeleteStaysAsideWhileTheDeleteLives) {
    const Folder folder;
    const std::string own = folder.handle.workDir.path("own.key");
    for (const std::string& key : {own, folder.key}) {
        ASSERT_EQ(
            LARK_MEDIA_DISK_WritePriKey(folder.handle, LARK_CIPHER_SEED, key.c_str(), kOld, In(TestPki::alice().key)),
            LARK_OK);
    }
    ASSERT_EQ(LARK_MEDIA_DISK_DeletePriKey(folder.handle, kOld, own.c_str()), LARK_OK);
    int held[2];
    ASSERT_EQ(pipe(held), 0);
    const pid_t child = fork();
    if (child == 0) {
        // Stops once the file is aside, before its removal.
        g_beforeStep = [&](int, const char* call) {
            if (std::string_view(call) != "unlinkat") return;
            (void)!write(held[1], "h", 1);
            pause();
        };
        t_thread = 1;
        LARK_MEDIA_DISK_DeletePriKey(folder.handle, kOld, folder.key.c_str());
        _exit(0);
    }
    char mark = 0;
    ASSERT_EQ(read(held[0], &mark, 1), 1);
    Out read;
    EXPECT_NE(LARK_MEDIA_DISK_ReadPriKey(folder.handle, folder.key.c_str(), kOld, read), LARK_OK);
    EXPECT_THAT(folder.asides(), testing::SizeIs(1));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(LARK_MEDIA_DISK_ReadPriKey(folder.handle, folder.key.c_str(), kOld, read), LARK_OK);
    EXPECT_THAT(folder.asides(), testing::IsEmpty());
    close(held[0]);
    close(held[1]);
}

}  // namespace
}  // namespace Halyard::test

#endif
