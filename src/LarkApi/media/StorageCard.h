#pragma once

#include <mutex>

#include "LarkApi/ApiCall.h"
#include "lark/media.h"

namespace Halyard {

/// The lock of every write and erase of a card by the process (a platform::ForkLock, which no fork waits for).
struct SlotsMutex {
    void lock();
    void unlock();
};

/// The card behind a handle's storage module, for the length of one export. Each step reports its own failure, with
/// the status `failure` unless the card is missing or refuses the PIN.
class StorageCard {
public:
    enum class Entry { Read, Write, Delete };

    StorageCard(ApiCall& call, const char* pin) : m_call(call), m_pin(pin) {}

    /// That a module is loaded and a PIN given.
    int check();
    /// That the module has an entry point. The three operations see to this themselves.
    int resolve(Entry entry);

    /// Takes the lock of the process's card writes until the export is over: its reads, writes and erases of a key and
    /// its random are then one step to every other handle of the process, whose card writes wait for it.
    void holdSlots();

    int read(int code, size_t capacity, int failure, ByteString& contents);
    /// A write and an erase take the lock that every write and erase of the process's cards takes, unless the export
    /// holds it already.
    int write(int code, ByteView contents, int failure);
    int erase(int code, int failure);
    /// As erase, but only while the slot still holds `expected`, read again under that lock, so that no other handle
    /// writes between the read and the erase. Where it holds something else, that is left, given in `now`, and
    /// `changed` is set.
    int eraseIfHolding(int code, ByteView expected, size_t capacity, int readFailure, int failure, ByteString& now,
                       bool& changed);

private:
    /// Runs `operation(function, messageBuffer)`.
    template <class Function, class Operation>
    int run(Entry entry, int failure, const Operation& operation);
    int eraseHeld(int code, int failure);
    std::unique_lock<SlotsMutex> takeSlots();

    ApiCall& m_call;
    const char* m_pin;
    SlotsMutex m_slots;
    std::unique_lock<SlotsMutex> m_held;
};

}  // namespace Halyard
