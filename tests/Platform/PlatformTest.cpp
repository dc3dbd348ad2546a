/*
 * Exercises the platform layer against the real system: random octets, clocks, CPU features,
 * files, locks and loadable modules. The simple tests compare a call with a known value or with
 * its inverse. Those on locks and folders set threads and processes against each other, with
 * atomics and pipes to bring them to the critical moment together. Where a fork could hang, the
 * risky part runs in a child process that reports through its exit status, so that the parent can
 * check it or end it.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "Platform/Calendar.h"
#include "Platform/Clock.h"
#include "Platform/CpuFeatures.h"
#include "Platform/Entropy.h"
#include "Platform/File.h"
#include "Platform/Module.h"
#include "Platform/Process.h"
#include "support/Files.h"

namespace Halyard::test {
namespace {

using platform::CpuFeature;

TEST(Entropy, FillsTheWholeBufferAfresh) {
    ByteString first = ByteString::zeros(100'000);
    // Both buffers start out equal, so a call that filled nothing would leave them equal and be
    // noticed.
    ByteString second = first;
    ASSERT_TRUE(platform::secureRandom(first.data(), first.size()));
    ASSERT_TRUE(platform::secureRandom(second.data(), second.size()));
    // The last 16 octets are compared because a fill that stops early would leave the zeros there
    // in both.
    EXPECT_NE(first.view().last(16), second.view().last(16));
    // Random octets are 0 about once in 256 times, some 391 of 100,000. The bound of 800 is far
    // above chance, yet a stretch of about 400 unfilled octets more would exceed it.
    EXPECT_LT(std::count(first.begin(), first.end(), 0), 800);
}

TEST(Process, TellsThreadsApart) {
    u32 otherThread = 0;
    u32 otherProcess = 0;
    std::thread([&] {
        otherThread = platform::threadId();
        // Joined before the two variables are read, so the thread's writes are complete and
        // visible.
        otherProcess = platform::processId();
    }).join();
    EXPECT_NE(otherThread, platform::threadId());
    EXPECT_EQ(otherProcess, platform::processId());
}

TEST(CpuFeatures, MasksNestAndEnd) {
    const bool aes = platform::cpuHas(CpuFeature::AesNi);
#if defined(__x86_64__)
    // The compiler's own CPU check is the reference, and it is asked while no mask is in force.
    EXPECT_EQ(aes, __builtin_cpu_supports("aes") != 0);
    EXPECT_EQ(platform::cpuHas(CpuFeature::Avx2), __builtin_cpu_supports("avx2") != 0);
    EXPECT_EQ(platform::cpuHas(CpuFeature::Avx512Ifma), __builtin_cpu_supports("avx512ifma") != 0);
#endif
    {
        const platform::ScopedCpuFeatureMask withoutAvx2(CpuFeature::Avx2);
        {
            // Without an argument the mask hides AES as well, for as long as the object lives.
            const platform::ScopedCpuFeatureMask portable;
            EXPECT_FALSE(platform::cpuHas(CpuFeature::AesNi));
        }
        // The inner mask has ended and the outer one hides AVX2 alone, so AES is back to what the
        // machine has.
        EXPECT_EQ(platform::cpuHas(CpuFeature::AesNi), aes);
        // A combination counts as present only if all its features are: with AVX2 masked it is
        // false whatever AES gives.
        EXPECT_FALSE(platform::cpuHas(CpuFeature::AesNi | CpuFeature::Avx2));
    }
    EXPECT_EQ(platform::cpuHas(CpuFeature::AesNi), aes);
}

TEST(Calendar, CountsEveryDayOfTenThousandYears) {
    // Kept as a running sum of whole months, independent of the functions under test except for
    // daysInMonth, whose February is checked against the Gregorian rule first.
    i64 time = kEarliestTime;
    for (int year = 0; year <= 9999; ++year) {
        const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
        ASSERT_EQ(daysInMonth(year, 2), leap ? 29 : 28);
        for (int month = 1; month <= 12; ++month) {
            ASSERT_EQ(timeFromCivil({year, month, 1}), time);
            ASSERT_EQ(civilFromTime(time), (CivilTime{year, month, 1}));
            const int days = daysInMonth(year, month);
            time += days * kSecondsPerDay;
            // One second before the next month begins is the last second of this one, which tests
            // the borrow across days, months and years.
            ASSERT_EQ(civilFromTime(time - 1), (CivilTime{year, month, days, 23, 59, 59}));
        }
    }
    // 10,000 Gregorian years are 25 cycles of 146,097 days. The sum has to end exactly one second
    // past the latest time allowed.
    EXPECT_EQ(time, kLatestTime + 1);
}

TEST(Clock, LocalTimeHasAnInverseUpToYear9999) {
    for (const int year : {1, 1970, 2024, 2039, 3001, 9999}) {
        for (const int month : {1, 7}) {
            // Mid-month and around noon, away from the hours at which clocks usually change, where
            // a local time may exist twice or not at all. January and July cover both halves of
            // the year for zones with summer time.
            const CivilTime local{year, month, 15, 12, 34, 56};
            EXPECT_EQ(platform::localFromTime(platform::timeFromLocal(local).value()), local) << year;
        }
    }
    // Times outside the range give an empty result instead of a wrapped or clamped one.
    EXPECT_FALSE(platform::localFromTime(INT64_MAX));
    EXPECT_FALSE(platform::timeFromLocal({10'000, 1, 1}));
}

TEST(File, LinesOfConcurrentWritersStayWhole) {
    const TempDir folder;
    const std::string path = folder.path("log");
    std::vector<std::thread> writers;
    for (const char letter : {'a', 'b', 'c'}) {
        // The letter is captured by value because the loop variable is gone before the thread is
        // done; the path outlives the join and may be a reference.
        writers.emplace_back([&path, letter] {
            for (int i = 0; i < 50; ++i) EXPECT_TRUE(platform::appendToFile(path.c_str(), std::string(100, letter)));
        });
    }
    for (std::thread& writer : writers) writer.join();

    const ByteString log = folder.get("log");
    ASSERT_EQ(log.size(), 15'000U);
    // 3 writers with 50 lines of 100 octets make 15,000. Each block of 100 must repeat its first
    // letter: lines torn or interleaved would mix letters within a block.
    for (size_t at = 0; at < log.size(); at += 100) ASSERT_EQ(log.text().substr(at, 100), std::string(100, log[at]));
    // Without Folders::Made a missing folder is an error and is not created.
    EXPECT_FALSE(platform::appendToFile(folder.path("missing/log").c_str(), "line"));
}

TEST(File, ALockedFolderHasOneHolderAndIsWaitedForNoLongerThanAsked) {
    using State = platform::LockedFolder::State;
    const TempDir folder;
    {
        // The last argument is the longest wait in seconds; 0 means a single try.
        const platform::LockedFolder first(folder.path().c_str(), "cache/TrustLists", 0);
        ASSERT_EQ(first.state(), State::Locked);
        const i64 started = platform::monotonicNanoseconds();
        // The same process asks again while `first` is alive. The lock has to hold between two
        // objects of one process as well, not merely between processes.
        const platform::LockedFolder second(folder.path().c_str(), "cache/TrustLists", 1);
        const i64 waited = platform::monotonicNanoseconds() - started;
        EXPECT_EQ(second.state(), State::Busy);
        EXPECT_GE(waited, kNanosecondsPerSecond);
        // The upper bound leaves room for a busy machine; the lower one shows that the full second
        // was waited.
        EXPECT_LT(waited, 5 * kNanosecondsPerSecond);
    }
    // Both objects above are gone with their scope, so a single try must succeed at once.
    const platform::LockedFolder again(folder.path().c_str(), "cache/TrustLists", 0);
    EXPECT_EQ(again.state(), State::Locked);
}

#ifndef _WIN32
/// A fork while one thread holds a lock and a locked folder, and the forking thread holds another lock twice: the
/// child takes every lock at once, and lets go of nothing as the forking thread unwinds; once the child has started,
/// the folder is the parent's alone as soon as its holder lets go, though the child lives on.
TEST(ForkLock, TheChildFindsEveryLockFreeAndKeepsNoLockedFile) {
    using State = platform::LockedFolder::State;
    const TempDir folder;
    platform::ForkLock others;
    platform::ForkLock own;
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    // This thread does not exist in the child after the fork, so nobody there could ever release
    // what it holds.
    std::thread holder([&] {
        const std::lock_guard lock(others);
        const platform::LockedFolder locked(folder.path().c_str(), "cache", 0);
        holding = locked.state() == State::Locked;
        while (!release) std::this_thread::yield();
    });
    while (!holding) std::this_thread::yield();
    // Two pipes order the steps: through `started` the child tells that it runs, and through
    // `done` the parent lets it end.
    int started[2] = {-1, -1};
    int done[2] = {-1, -1};
    ASSERT_EQ(pipe(started), 0);
    ASSERT_EQ(pipe(done), 0);
    // Taken twice by the forking thread, so the child inherits a nested hold and two unlocks that
    // are still to come.
    own.lock();
    own.lock();
    const pid_t child = fork();
    if (child == 0) {
        // The child's own copy of the write end has to go, or its read further down would never
        // see the end of the pipe.
        close(done[1]);
        // Has to succeed at once, although in the parent the other thread still holds this lock.
        int code = others.try_lock() ? 0 : 1;
        others.unlock();
        // Stand for the two unlocks that the forking thread's unwinding would do. In the child
        // they must leave the lock neither held nor below zero, which the next condition tests.
        own.unlock();
        own.unlock();
        if (!own.isHeldHere() && own.try_lock()) {
            own.unlock();
        } else {
            code = 2;
        }
        (void)!write(started[1], "!", 1);
        char end = 0;
        (void)!read(done[0], &end, 1);  // alive until the parent has taken the folder
        // _exit and not exit: the child must not run the exit handlers or flush the buffers that
        // it copied from the test program.
        _exit(code);
    }
    close(done[0]);
    // With the parent's copy closed, a child that dies early ends the read below with 0 and does
    // not leave it waiting.
    close(started[1]);
    char start = 0;
    EXPECT_EQ(read(started[0], &start, 1), 1);
    close(started[0]);
    // What the child did to its copy leaves the parent's nested hold as it was.
    EXPECT_TRUE(own.isHeldHere());
    own.unlock();
    own.unlock();
    release = true;
    holder.join();
    // The child is still alive here, waiting on `done`. If it had kept the inherited lock file
    // open, a single try would find the folder busy.
    const platform::LockedFolder again(folder.path().c_str(), "cache", 0);
    EXPECT_EQ(again.state(), State::Locked);
    // Closing the last write end is the signal for the child to finish, so it has to come after
    // the folder has been taken.
    close(done[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

/// Two threads that fork at once, over and over: after them another thread takes every lock that a fork waits for.
TEST(ForkLock, ForksFromTwoThreadsAtOnceLeaveNoLockHeld) {
    const TempDir folder;
    // The whole contest runs in a child: should a lock stay held, that process can be killed and
    // the test program goes on.
    const pid_t child = fork();
    if (child == 0) {
        std::vector<std::thread> forkers;
        for (int thread = 0; thread < 2; ++thread) {
            forkers.emplace_back([] {
                for (int round = 0; round < 300; ++round) {
                    const pid_t grandchild = fork();
                    // Ends at once; what counts is the taking and releasing of locks around each
                    // of the 600 forks.
                    if (grandchild == 0) _exit(0);
                    waitpid(grandchild, nullptr, 0);
                }
            });
        }
        for (std::thread& forker : forkers) forker.join();
        // A new thread, because the one that left a lock held might be able to take it again
        // itself.
        std::thread([&] {
            platform::utcOffset(0);
            platform::Module missing;
            missing.load("/nonexistent/module.so");
            const platform::LockedFolder locked(folder.path().c_str(), "cache", 0);
            // Ends the whole child from within the thread, so the child does not run on into the
            // parent's part below.
            _exit(locked.state() == platform::LockedFolder::State::Locked ? 0 : 1);
        }).join();
    }
    int status = 0;
    int waited = 0;
    while (waitpid(child, &status, WNOHANG) == 0 && ++waited < 10'000) usleep(1000);
    // 10,000 waits of a millisecond, so at least ten seconds. After the kill the status tells of a
    // signal and not of an exit, and the expectation below fails.
    if (waited >= 10'000) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a lock stayed held: " << status;
}

/// Forks from a child while its threads make locks anew, one step of which a fork may copy half done: no grandchild
/// waits for a thread it does not have.
TEST(ForkLock, AForkAmidItsMakingAnewLeavesTheChildNoneToWaitFor) {
    constexpr int kLocks = 16;
    constexpr int kThreads = 2;
    constexpr int kForks = 200;
    const pid_t child = fork();
    if (child == 0) {
        // A lock made in an earlier generation is made anew at its first use in this one: a fresh one each time.
        alignas(platform::ForkLock) static unsigned char store[kThreads][kLocks][sizeof(platform::ForkLock)];
        std::atomic<bool> done{false};
        std::vector<std::thread> threads;
        for (int thread = 0; thread < kThreads; ++thread) {
            // Each thread works on its own row of the store, so no two of them build or lock at
            // the same place.
            threads.emplace_back([&, thread] {
                while (!done) {
                    for (auto& place : store[thread]) {
                        // Building a lock over the old one makes its next use a first use again,
                        // which keeps the step under test running nearly all the time.
                        auto* lock = new (place) platform::ForkLock;
                        lock->lock();
                        lock->unlock();
                    }
                }
            });
        }
        int hung = 0;
        // The forks come from a thread that uses none of these locks, so they fall at arbitrary
        // points of the others' work.
        for (int round = 0; round < kForks; ++round) {
            const pid_t grandchild = fork();
            if (grandchild == 0) {
                for (auto& locks : store) {
                    // Takes all 32 locks in a process with one thread left. A lock copied half
                    // made would wait here for a thread that does not exist. The pointer is
                    // laundered since the objects were built in raw storage.
                    for (auto& place : locks) std::launder(reinterpret_cast<platform::ForkLock*>(place))->lock();
                }
                _exit(0);
            }
            int status = 0;
            int waited = 0;
            while (waitpid(grandchild, &status, WNOHANG) == 0 && ++waited < 5000) usleep(1000);
            // At least five seconds without an end count as a hang. One is proof enough, so the
            // loop stops there and does not wait for the rest.
            if (waited >= 5000) {
                kill(grandchild, SIGKILL);
                waitpid(grandchild, &status, 0);
                ++hung;
                break;
            }
        }
        // Also reached after a hang, so that the workers end and can be joined before the child
        // reports.
        done = true;
        for (std::thread& thread : threads) thread.join();
        _exit(hung == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a grandchild waited for ever: " << status;
}
#endif

TEST(File, AReplacementTakesAwayOnlyOldCopiesOfKilledWriters) {
    const TempDir folder;
    const std::string sibling = platform::detail::temporarySibling(folder.path("key"));
    const std::string name = sibling.substr(sibling.find_last_of('/') + 1);
    ASSERT_TRUE(platform::detail::isTemporaryName(name)) << name;
    // The form is a dot, "lark", digits, a dash and digits. Each of these breaks it in one place:
    // no second number, no first, something behind it, another letter, no dot.
    for (const char* other : {".lark1-", ".lark-1", ".lark1-2x", ".larks1-2", "lark1-2"}) {
        EXPECT_FALSE(platform::detail::isTemporaryName(other)) << other;
    }

    // The first two have a temporary name; the third lacks the dot and must survive although it is
    // just as old.
    const std::vector<std::string> left = {".lark1-2", ".lark33-44", "lark1-2"};
    for (const std::string& file : left) {
        writeFile(folder.path(file), "copy");
        const std::filesystem::path path = folder.path(file);
        // Ten seconds past the age at which a copy counts as left behind, so the age alone cannot
        // save them.
        std::filesystem::last_write_time(
            path, std::filesystem::last_write_time(path) - std::chrono::seconds(platform::kLeftoverAge + 10));
    }
    // Has a temporary name too, but is new: its writer may still be at work, so it must not be
    // removed.
    writeFile(sibling, "a live writer's copy");
    ASSERT_EQ(platform::replaceFile(folder.path("key").c_str(), "key"), platform::WriteResult::Written);
    // The replacement removed the two old copies and left no temporary file of its own. The live
    // copy comes first because a dot sorts before letters.
    EXPECT_EQ(folder.files(), (std::vector<std::string>{name, "key", "lark1-2"}));

    ASSERT_EQ(platform::replaceFileBelow(folder.path().c_str(), "made/below/file", "data"),
              platform::WriteResult::Written);
    EXPECT_EQ(folder.get("made/below/file").text(), "data");
    // "key" is a file by now, so no folder can be made under that name, and the file is not
    // replaced by one.
    EXPECT_EQ(platform::replaceFileBelow(folder.path().c_str(), "key/below", "data"),
              platform::WriteResult::CannotCreate);
    // A path that ends in a slash names no file to write.
    EXPECT_EQ(platform::replaceFileBelow(folder.path().c_str(), "made/", "data"), platform::WriteResult::CannotCreate);
}

TEST(Module, LoadsResolvesAndReleases) {
    using Cosine = double (*)(double);
    platform::Module module;
    EXPECT_FALSE(module.load("no-such-module"));
    EXPECT_NE(module.lastError(), 0);

    // The C maths library under its Linux name, or the Windows runtime if that is not found: one
    // of the two has `cos`.
    ASSERT_TRUE(module.load("libm.so.6") || module.load("msvcrt.dll"));
    EXPECT_EQ(module.symbol<Cosine>("cos")(0), 1);
    EXPECT_EQ(module.symbol<Cosine>("noSuchFunction"), nullptr);
    EXPECT_TRUE(module.unload());
    // After unloading, a lookup gives null and not an address in a module that is gone.
    EXPECT_EQ(module.symbol<Cosine>("cos"), nullptr);
}

#ifndef _WIN32
/// Every way the library makes folders as it goes, into a fresh work directory: the lock of the trust lists' record,
/// cache files, a log and a key file. Gives how many failed.
int makeEachFolder(const std::string& base, int writer) {
    // Process id and writer number together differ for every caller, so the files for single
    // writers do not collide while their folders do.
    const std::string own = std::to_string(getpid()) + '-' + std::to_string(writer);
    int failures = 0;
    // Five turns over five cases: each caller takes every way once, but starts at (writer + turn)
    // % 5, so that at any moment different ways compete for the same parents.
    for (int turn = 0; turn < 5; ++turn) {
        switch ((writer + turn) % 5) {
            case 0: {
                // Waits up to ten seconds, since all the other writers ask for this same lock. It
                // is released at the end of the block, before the next turn.
                const platform::LockedFolder folder(base.c_str(), "cache/TrustLists", 10);
                failures += folder.state() != platform::LockedFolder::State::Locked;
                break;
            }
            case 1:
                failures += platform::replaceFileBelow(base.c_str(), "cache/CaPubs/" + own + ".cpb", "certs") !=
                            platform::WriteResult::Written;
                break;
            case 2:
                failures += platform::replaceFileBelow(base.c_str(), "cache/IVS/" + own, "cert") !=
                            platform::WriteResult::Written;
                break;
            case 3:
                failures +=
                    !platform::appendToFile((base + "/log/today/lark.log").c_str(), "line\n", platform::Folders::Made);
                break;
            default:
                failures += platform::replaceFile((base + "/keys/user/" + own).c_str(), "key",
                                                  platform::Folders::Made) != platform::WriteResult::Written;
        }
    }
    return failures;
}

/// Two of the caller's writers that make one folder at once never fail each other: the one that finds it made takes
/// it, with what the other has already put in it.
TEST(File, ThreadsAndProcessesMakingTheSameFoldersAtOnceAllSucceed) {
    constexpr int kThreads = 8;
    constexpr int kProcesses = 4;
    // Each round starts from an empty folder, since the contest is over once the folders exist.
    for (int round = 0; round < 40; ++round) {
        const TempDir folder;
        const std::string base = folder.path("work");
        int start[2];
        ASSERT_EQ(pipe(start), 0);
        std::vector<pid_t> children;
        for (int process = 0; process < kProcesses; ++process) {
            // The processes are forked before the round's threads start, so no child copies a
            // thread in the middle of its work.
            const pid_t child = fork();
            if (child == 0) {
                // The child's copy of the write end would keep the pipe open, and the starting
                // signal, its end, would not come.
                close(start[1]);
                char go = 0;
                const bool started = read(start[0], &go, 1) == 0;
                // The number of failures is capped at 100 because an exit status keeps just 8
                // bits: 256 failures would otherwise read as 0. 101 stands for a failed start.
                // Writers 8 to 11 follow the threads' 0 to 7.
                _exit(started ? std::min(makeEachFolder(base, kThreads + process), 100) : 101);
            }
            children.push_back(child);
        }
        close(start[0]);
        std::atomic<bool> go = false;
        std::atomic<int> failures = 0;
        std::vector<std::thread> threads;
        for (int thread = 0; thread < kThreads; ++thread) {
            threads.emplace_back([&, thread] {
                while (!go) {
                }
                failures += makeEachFolder(base, thread);
            });
        }
        close(start[1]);  // every child reads the end of the pipe at once
        go = true;
        for (std::thread& thread : threads) thread.join();
        EXPECT_EQ(failures.load(), 0) << "round " << round;
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round << ": " << status;
        }
        for (const char* made : {"work", "work/cache", "work/cache/TrustLists", "work/log/today", "work/keys/user"}) {
            struct stat status {};
            ASSERT_EQ(stat(folder.path(made).c_str(), &status), 0) << made;
            // Every folder made on the way is for its owner alone, the ones in between included.
            EXPECT_EQ(status.st_mode & 07777, 0700u) << made;
        }
        // 8 threads and 4 processes wrote one file each: 12, with no temporary copy left beside
        // them.
        EXPECT_EQ(listFiles(folder.path("work/cache/CaPubs")).size(), size_t{kThreads + kProcesses});
        // Each of the 12 writers added "line\n" once, 5 octets, so a lost or doubled line shows in
        // the size of 60.
        EXPECT_EQ(folder.get("work/log/today/lark.log").size(), size_t{5 * (kThreads + kProcesses)});
    }
}

/// Whoever may write the parent of a folder that the library makes can give the name to another folder of the
/// caller's between the making and the opening, or before the library looks: that one is not taken for the one made,
/// and nothing in it changes, its mode included. Where another user may rename names (the parent 0777) no folder is
/// made and no log written at all, so a decoy that is private and empty too gets nothing; where nobody else may (0700,
/// or sticky), the folder made is the log's, and a decoy that its group may write or that holds a name is never taken.
TEST(File, AFolderSwappedInForOneJustMadeIsNotWrittenInto) {
    using std::filesystem::perms;
    // `isWritten` depends on the parent alone: under 0700 and 01777 the log gets through, under
    // 0777 it does not, not even where the decoy is private and empty.
    const struct {
        perms parent;
        perms decoy;
        bool isEmpty;
        bool isWritten;
    } cases[] = {
        {perms(0700), perms(0775), false, true},
        {perms(01777), perms(0775), false, true},
        {perms(0777), perms(0700), true, false},
        {perms(0777), perms(0775), false, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << "parent " << static_cast<int>(row.parent) << ", decoy "
                                        << static_cast<int>(row.decoy));
        const TempDir folder;
        const std::string decoy = folder.path("decoy");
        const std::string made = folder.path("today");
        std::filesystem::create_directory(decoy);
        if (!row.isEmpty) folder.put("decoy/marker", "the caller's own folder");
        // Set after the marker is put in. The mode is compared at the end too, so a change of the
        // decoy's mode is noticed even if its contents stay.
        std::filesystem::permissions(decoy, row.decoy);
        const std::vector<std::string> kept = listFiles(decoy);
        struct stat decoyStatus {};
        ASSERT_EQ(stat(decoy.c_str(), &decoyStatus), 0);
        // The inode tells the folders apart, as their names are exchanged all the time.
        const auto isDecoy = [&](const std::string& path) {
            struct stat status {};
            return stat(path.c_str(), &status) == 0 && status.st_ino == decoyStatus.st_ino;
        };
        // Comes last in the preparation, when everything that the row needs already exists.
        std::filesystem::permissions(folder.path(), row.parent);

        std::atomic<bool> done = false;
        std::atomic<bool> armed = false;
        std::atomic<bool> busy = false;
        std::atomic<int> swaps = 0;
        const auto swap = [&] {
            // Exchanges the two names if both exist, and otherwise moves the decoy to the free
            // one. Neither call replaces a folder, so the decoy cannot be lost.
            return renameat2(AT_FDCWD, decoy.c_str(), AT_FDCWD, made.c_str(), RENAME_EXCHANGE) == 0 ||
                   renameat2(AT_FDCWD, decoy.c_str(), AT_FDCWD, made.c_str(), RENAME_NOREPLACE) == 0;
        };
        std::thread attacker([&] {
            while (!done) {
                // Raised before `armed` is read. Once the main thread has cleared `armed` and then
                // seen `busy` down, no swap is under way and none can begin until it arms again.
                busy = true;
                if (armed && swap()) ++swaps;
                busy = false;
            }
        });
        int written = 0;
        for (int attempt = 0; attempt < 3000; ++attempt) {
            armed = true;
            // Counts the successes. Single attempts may fail when a swap gets in between, so only
            // their sum is judged, as zero or more.
            written += platform::appendToFile((made + "/log").c_str(), "line\n", platform::Folders::Made);
            armed = false;
            while (busy) {
            }
            // The decoy back in its place, and the folder made gone, so that the next line makes one again.
            std::error_code ignored;
            // After a swap the decoy has the log's name. What took its old name is removed first,
            // since the rename would otherwise find it in the way.
            if (isDecoy(made)) {
                std::filesystem::remove_all(decoy, ignored);
                std::filesystem::rename(made, decoy);
            }
            std::filesystem::remove_all(made, ignored);
            ASSERT_TRUE(isDecoy(decoy));
        }
        done = true;
        attacker.join();
        // Without a single swap the row would have shown nothing, so that counts as a failure.
        EXPECT_GT(swaps.load(), 0);
        EXPECT_EQ(written > 0, row.isWritten) << written;
        // The names in the decoy are as before: neither a log nor a temporary file went in.
        EXPECT_EQ(listFiles(decoy), kept);
        EXPECT_EQ(std::filesystem::status(decoy).permissions(), row.decoy);
        // Gives the parent its private mode back before TempDir goes out of scope.
        std::filesystem::permissions(folder.path(), perms(0700));
    }
}
#endif

}  // namespace
}  // namespace Halyard::test
