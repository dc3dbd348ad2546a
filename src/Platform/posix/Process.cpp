#include "Platform/Process.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace Halyard::platform {
namespace {

constexpr int kRanks = static_cast<int>(ForkRank::Count);

ForkLock* g_waited[kRanks] = {};
/// Which of them the fork under way took. Two threads may fork at once, and each gives back what it took itself.
thread_local bool t_taken[kRanks] = {};

/// Bumped by the child alone, which has one thread then.
std::atomic<u64> g_generation{0};

/// The descriptors that hold, or are about to hold, a lock on a file.
ForkLock g_fileLocksLock;
std::vector<int>& fileLocks() {
    static std::vector<int>* const kept = new std::vector<int>;
    return *kept;
}

void takeAll() {
    for (int rank = 0; rank < kRanks; ++rank) {
        // A lock that the forking thread holds stays its own: the fork comes from inside its step.
        t_taken[rank] = g_waited[rank] && !g_waited[rank]->isHeldHere();
        if (t_taken[rank]) g_waited[rank]->lock();
    }
}

void giveAllInParent() {
    for (int rank = kRanks - 1; rank >= 0; --rank) {
        if (t_taken[rank]) g_waited[rank]->unlock();
        t_taken[rank] = false;
    }
}

void startChild() {
    // Every ForkLock is made anew at its first use from here on, those that the fork took too.
    g_generation.fetch_add(1, std::memory_order_release);
    std::fill(std::begin(t_taken), std::end(t_taken), false);
    for (const int descriptor : fileLocks()) close(descriptor);
    fileLocks().clear();
}

[[maybe_unused]] const int g_registered = pthread_atfork(takeAll, giveAllInParent, startChild);

}  // namespace

u32 processId() {
    return static_cast<u32>(getpid());
}

u32 threadId() {
    return static_cast<u32>(gettid());
}

u64 forkGeneration() {
    return g_generation.load(std::memory_order_acquire);
}

void waitAcrossFork(ForkRank rank, ForkLock& lock) {
    g_waited[static_cast<int>(rank)] = &lock;
}

int openFileLock(const std::function<int()>& open) {
    // Opened and listed in one step to a fork, so that no child keeps a copy that is not listed.
    const std::lock_guard hold(g_fileLocksLock);
    const int descriptor = open();
    if (descriptor >= 0) fileLocks().push_back(descriptor);
    return descriptor;
}

void closeFileLock(int descriptor, u64 generation) {
    if (descriptor < 0 || generation != forkGeneration()) return;
    const std::lock_guard hold(g_fileLocksLock);
    std::vector<int>& kept = fileLocks();
    kept.erase(std::remove(kept.begin(), kept.end(), descriptor), kept.end());
    close(descriptor);
}

[[maybe_unused]] const bool g_fileLocksWaited = (waitAcrossFork(ForkRank::FileLocks, g_fileLocksLock), true);

}  // namespace Halyard::platform
