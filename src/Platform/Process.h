#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <new>
#include <thread>

#include "Platform/Types.h"

namespace Halyard::platform {

/// The numbers by which the operating system knows the calling process and thread. Never cached: a fork shows.
u32 processId();
u32 threadId();

/// How the library meets fork(), from any thread, a callback or a module's entry point: whatever it holds, the child
/// starts with nothing that its parent's calls need, and no fork waits on its own thread.
///
/// The child of a fork is a new generation of the process. Every lock of the library is a ForkLock, which in a new
/// generation is made anew, free, at its first use, whoever held it at the fork: a hold from before the fork lets go
/// of nothing as its call unwinds in the child. What a lock guards is made anew with it where a thread of the parent
/// could have left it half changed (the modules and logins of the process start empty in the child). Every descriptor
/// that holds a lock on a file is closed in the child at once (openFileLock), so that the lock stays the parent's.
/// Before a fork nothing is taken but the few locks whose data the child needs whole and cannot make anew: the C
/// library's loader and time zone, the log path, the entropy pool and the list of locked files. The fork waits for
/// those, unless the forking thread holds them itself. Each is held only across the library's own short steps and
/// the C library's, which take no other lock of the library, so the wait ends; the loader's also across a module's
/// constructor or destructor, which the fork waits out unless it comes from inside one.
u64 forkGeneration();

/// The locks that a fork waits for, in the order in which they are taken before it. None is taken while another of
/// them is held.
enum class ForkRank { LogPath, Zone, EntropyPool, Loader, FileLocks, Count };

namespace detail {

/// What a ForkLock knows its holder by: in the child of a fork the forking thread keeps it, and no other thread is.
inline const void* holderOfCaller() {
    static thread_local const char marker = 0;
    return &marker;
}

}  // namespace detail

/// A lock of the process that a thread may take again while it holds it, under the rule of forkGeneration.
class ForkLock {
public:
    ForkLock() = default;
    ForkLock(const ForkLock&) = delete;
    ForkLock& operator=(const ForkLock&) = delete;

    void lock() {
        if (!enter()) {
            m_mutex.lock();
            hold();
        }
    }
    bool try_lock() {
        if (enter()) return true;
        if (!m_mutex.try_lock()) return false;
        hold();
        return true;
    }
    void unlock() {
        renewIfStale();
        // A thread that does not hold it took it before a fork, in the parent: the child made it anew.
        if (!isHeldHere()) return;
        if (--m_depth == 0) {
            m_holder.store(nullptr, std::memory_order_relaxed);
            m_mutex.unlock();
        }
    }
    bool isHeldHere() const { return m_holder.load(std::memory_order_relaxed) == detail::holderOfCaller(); }

private:
    /// Marks the generation of a thread that is making the lock anew. A fork may copy the mark, and the child has no
    /// such thread: there the mark is as stale as any earlier generation.
    static constexpr u64 kRenewing = u64{1} << 63;

    /// Whether the caller holds it already, and now once more.
    bool enter() {
        renewIfStale();
        if (!isHeldHere()) return false;
        ++m_depth;
        return true;
    }
    void hold() {
        m_holder.store(detail::holderOfCaller(), std::memory_order_relaxed);
        m_depth = 1;
    }
    void renewIfStale() {
        const u64 now = forkGeneration();
        u64 made = m_generation.load(std::memory_order_acquire);
        while (made != now) {
            if (made != (now | kRenewing) &&
                m_generation.compare_exchange_weak(made, now | kRenewing, std::memory_order_acquire)) {
                // The copy may be held by a thread that the child does not have: it is left, not unlocked.
                new (&m_mutex) std::mutex;
                m_holder.store(nullptr, std::memory_order_relaxed);
                m_depth = 0;
                m_generation.store(now, std::memory_order_release);
                return;
            }
            if (made == (now | kRenewing)) std::this_thread::yield();
            made = m_generation.load(std::memory_order_acquire);
        }
    }

    std::mutex m_mutex;
    std::atomic<const void*> m_holder{nullptr};
    unsigned m_depth = 0;
    std::atomic<u64> m_generation{0};
};

/// Makes `lock` one that a fork waits for, unless the forking thread holds it. One lock a rank, registered while the
/// library is loaded; nothing on Windows, which has no fork.
void waitAcrossFork(ForkRank rank, ForkLock& lock);

/// Opens a descriptor that is to hold a lock on a file (flock), under the rule of forkGeneration: the child of a fork
/// closes its copy at once. Gives what `open` gave; -1 when it failed.
int openFileLock(const std::function<int()>& open);
/// Closes such a descriptor, opened in `generation`: in a child, which closed its copy already, nothing.
void closeFileLock(int descriptor, u64 generation);

}  // namespace Halyard::platform
