#include "LarkApi/media/StorageCard.h"

#include <mutex>

#include "Platform/Process.h"
#include "Util/Format.h"

namespace Halyard {
namespace {

/// Every write and erase of a card by the process. A card offers no erase of what it holds only, nor a write of two
/// slots at once: under this lock an export's steps on a key and its random are one step to every other handle of the
/// process. It is held while the module runs, so no fork waits for it (platform::forkGeneration).
platform::ForkLock g_slotsLock;

const char* nameOf(StorageCard::Entry entry) {
    static constexpr const char* kNames[] = {"PKI_STORAGE_Read", "PKI_STORAGE_Write", "PKI_STORAGE_Delete"};
    return kNames[static_cast<size_t>(entry)];
}

}  // namespace

int StorageCard::check() {
    if (!m_call.ctx.hModule.isLoaded()) return m_call.fail(LARK_ERR_MODULE_NOT_LOADED);
    return isAbsent(m_pin) ? m_call.badArgument("핀 번호를 지정해 주세요.") : LARK_OK;
}

int StorageCard::resolve(Entry entry) {
    const platform::Module& module = m_call.ctx.hModule;
    if (module.symbol<void (*)()>(nameOf(entry))) return LARK_OK;
    return m_call.fail(LARK_ERR_MODULE_NO_FUNCTION,
                       formatText(msg::kNoFunctionFormat, nameOf(entry), module.lastError()));
}

template <class Function, class Operation>
int StorageCard::run(Entry entry, int failure, const Operation& operation) {
    if (const int status = resolve(entry)) return status;
    char message[LARK_STORAGE_MESSAGE_SIZE] = {};
    const int result = operation(m_call.ctx.hModule.symbol<Function>(nameOf(entry)), message);
    if (result == 0) return LARK_OK;

    message[sizeof message - 1] = '\0';
    if (result == LARK_STORAGE_NO_CARD) failure = LARK_ERR_NO_CARD;
    if (result == LARK_STORAGE_WRONG_PIN) failure = LARK_ERR_WRONG_CARD_PIN;
    return m_call.failModule(failure, {}, nameOf(entry), static_cast<u32>(result), message);
}

int StorageCard::read(int code, size_t capacity, int failure, ByteString& contents) {
    ByteString buffer = ByteString::zeros(capacity);
    int length = buffer.length();
    if (const int status = run<LarkStorageRead>(Entry::Read, failure, [&](auto function, char* message) {
            return function(code, m_pin, buffer.data(), &length, message);
        }))
        return status;
    if (length < 0 || length > buffer.length()) return m_call.fail(failure);
    contents = buffer.view().first(static_cast<size_t>(length));
    return LARK_OK;
}

void SlotsMutex::lock() {
    g_slotsLock.lock();
}

void SlotsMutex::unlock() {
    g_slotsLock.unlock();
}

void StorageCard::holdSlots() {
    if (!m_held.owns_lock()) m_held = std::unique_lock(m_slots);
}

std::unique_lock<SlotsMutex> StorageCard::takeSlots() {
    return m_held.owns_lock() ? std::unique_lock<SlotsMutex>() : std::unique_lock(m_slots);
}

int StorageCard::write(int code, ByteView contents, int failure) {
    const std::unique_lock hold = takeSlots();
    return run<LarkStorageWrite>(Entry::Write, failure, [&](auto function, char* message) {
        return function(code, m_pin, contents.data(), static_cast<int>(contents.size()), message);
    });
}

int StorageCard::erase(int code, int failure) {
    const std::unique_lock hold = takeSlots();
    return eraseHeld(code, failure);
}

int StorageCard::eraseIfHolding(int code, ByteView expected, size_t capacity, int readFailure, int failure,
                                ByteString& now, bool& changed) {
    const std::unique_lock hold = takeSlots();
    changed = false;
    if (const int status = read(code, capacity, readFailure, now)) return status;
    if (now != expected) {
        changed = true;
        return LARK_OK;
    }
    return eraseHeld(code, failure);
}

int StorageCard::eraseHeld(int code, int failure) {
    return run<LarkStorageDelete>(Entry::Delete, failure,
                                  [&](auto function, char* message) { return function(code, m_pin, message); });
}

}  // namespace Halyard
