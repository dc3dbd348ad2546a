#include "Platform/Process.h"

#include <pthread.h>
#include <unistd.h>

namespace Halyard::platform {
namespace {

struct HeldLock {
    void (*take)();
    void (*give)();
    void (*renew)();
};

constexpr int kRanks = static_cast<int>(ForkRank::Count);
HeldLock g_held[kRanks] = {};

void takeAll() {
    for (const HeldLock& lock : g_held) {
        if (lock.take) lock.take();
    }
}

void giveAllInParent() {
    for (int rank = kRanks - 1; rank >= 0; --rank) {
        if (g_held[rank].give) g_held[rank].give();
    }
}

void renewAllInChild() {
    for (int rank = kRanks - 1; rank >= 0; --rank) {
        if (g_held[rank].renew) g_held[rank].renew();
    }
}

}  // namespace

u32 processId() {
    return static_cast<u32>(getpid());
}

u32 threadId() {
    return static_cast<u32>(gettid());
}

void holdAcrossFork(ForkRank rank, void (*take)(), void (*give)(), void (*renew)()) {
    // One set of handlers for all, so that the order of the ranks holds whatever order the locks come in.
    [[maybe_unused]] static const int registered = pthread_atfork(takeAll, giveAllInParent, renewAllInChild);
    g_held[static_cast<int>(rank)] = {take, give, renew};
}

}  // namespace Halyard::platform
