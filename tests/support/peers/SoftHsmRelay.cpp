/*
 * Puts a module in front of SoftHSM that passes calls on and can bend arguments, results or
 * answers on the way. The constructor loads SoftHSM, looks up each function of the table and
 * registers an answer for it that copies the argument words and hands them to relay(). There,
 * steps before the real call refuse it or change its arguments, and steps after it alter what came
 * back. The public fields choose the misbehaviour and are read at each call, so a test can switch
 * them between calls. Creations and destroyed objects are counted across calls, which is how a
 * full token is played.
 */
#include "support/peers/SoftHsmRelay.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

#include "LarkApi/PKCS11/Cryptoki.h"
#include "support/peers/SoftHsm.h"

namespace Halyard::test {
namespace {

/// Each function of the test module, with the number of its arguments, all of which fit a word.
constexpr std::pair<const char*, size_t> kFunctions[] = {
    {"C_Initialize", 1},
    {"C_Finalize", 1},
    {"C_GetSlotList", 3},
    {"C_GetTokenInfo", 2},
    {"C_GetMechanismInfo", 3},
    {"C_InitToken", 4},
    {"C_InitPIN", 3},
    {"C_SetPIN", 5},
    {"C_OpenSession", 5},
    {"C_CloseSession", 1},
    {"C_Login", 4},
    {"C_Logout", 1},
    {"C_CreateObject", 4},
    {"C_DestroyObject", 2},
    {"C_GetAttributeValue", 4},
    {"C_SetAttributeValue", 4},
    {"C_FindObjectsInit", 3},
    {"C_FindObjects", 4},
    {"C_FindObjectsFinal", 1},
    {"C_GenerateKey", 5},
    {"C_GenerateKeyPair", 8},
    {"C_UnwrapKey", 8},
    {"C_EncryptInit", 3},
    {"C_Encrypt", 5},
    {"C_DecryptInit", 3},
    {"C_Decrypt", 5},
    {"C_SignInit", 3},
    {"C_Sign", 5},
    {"C_VerifyInit", 3},
    {"C_Verify", 5},
};

using AnyFunction = void (*)();

// The indices serve only to repeat Word: with three of them the pointer type is Word (*)(Word,
// Word, Word), called with arguments[0] to arguments[2].
template <size_t... I>
Word callWith(AnyFunction function, const Word* arguments, std::index_sequence<I...>) {
    using Pointer = Word (*)(decltype(I, Word())...);
    // This relies on the platform passing integers and pointers of a word's size in the same way.
    return reinterpret_cast<Pointer>(function)(arguments[I]...);
}

Word callWith(AnyFunction function, size_t count, const Word* arguments) {
    // The number of arguments has to be a constant for the template, hence a case for each count
    // in the table. The default reads eight words, so a function with six or seven needs a case of
    // its own.
    switch (count) {
        case 1: return callWith(function, arguments, std::make_index_sequence<1>());
        case 2: return callWith(function, arguments, std::make_index_sequence<2>());
        case 3: return callWith(function, arguments, std::make_index_sequence<3>());
        case 4: return callWith(function, arguments, std::make_index_sequence<4>());
        case 5: return callWith(function, arguments, std::make_index_sequence<5>());
        default: return callWith(function, arguments, std::make_index_sequence<8>());
    }
}

}  // namespace

SoftHsmRelay::SoftHsmRelay() : ForwardingModule(LARK_TOKEN_MODULE) {
    if (!m_softHsm.load(SoftHsm::kModule)) throw std::runtime_error(std::string("cannot load ") + SoftHsm::kModule);
    for (const auto& entry : kFunctions) {
        const char* const name = entry.first;
        const auto count = entry.second;
        const auto function = m_softHsm.symbol<AnyFunction>(name);
        if (!function) throw std::runtime_error(std::string("SoftHSM lacks ") + name);
        // The view points at a literal of the table, so it stays valid in the answer, which is
        // used long after this constructor.
        const std::string_view which = name;
        answerWords(name, [this, function, count, which](const Word* arguments) -> Word {
            // Changes to the words stay in this copy. What the words point at is still the
            // caller's memory, and relay() writes results there.
            std::vector<Word> changed(arguments, arguments + count);
            return relay(which, changed, [&](const Word* given) { return callWith(function, count, given); });
        });
    }
}

SoftHsmRelay::Result SoftHsmRelay::relay(std::string_view function, std::vector<Word>& arguments,
                                         const std::function<Word(const Word*)>& call) {
    // Only the query is refused. An operation that uses raw RSA is still passed on.
    if (function == "C_GetMechanismInfo" && arguments[1] == ck::CKM_RSA_X_509 && !showsRawRsa) {
        return ck::CKR_MECHANISM_INVALID;
    }
    // Declared out here because arguments[1] may point into it until the call below has been made.
    std::vector<ck::CK_ATTRIBUTE> kept;
    if (function == "C_FindObjectsInit" && !ignoredInSearches.empty()) {
        const auto* given = reinterpret_cast<const ck::CK_ATTRIBUTE*>(arguments[1]);
        std::copy_if(given, given + arguments[2], std::back_inserter(kept),
                     [&](const ck::CK_ATTRIBUTE& attribute) { return !ignoredInSearches.contains(attribute.type); });
        // When every attribute is dropped the template is empty, which in PKCS #11 matches all
        // objects the session can see.
        arguments[1] = reinterpret_cast<Word>(kept.data());
        arguments[2] = kept.size();
    }
    const bool creates = function == "C_CreateObject" || function == "C_UnwrapKey" || function == "C_GenerateKeyPair";
    constexpr Word kDeviceMemory = 0x31;  // CKR_DEVICE_MEMORY
    // For C_DestroyObject below: an object destroyed makes room only once the token counts as
    // full.
    const bool isFull = fullFrom && creations >= *fullFrom;
    // A refused creation is counted too, or refuseAt() would refuse for good: after refuseAt(1),
    // number 0 passes, 1 is refused and 2 passes.
    if (creates && ((refused && creations == *refused) || (refusedFrom && creations >= *refusedFrom))) {
        ++creations;
        return kDeviceMemory;
    }
    if (creates && !fullFrom) ++creations;
    // After fillAt(2), numbers 0 and 1 pass and 2 is refused. One object destroyed sets m_freed to
    // 1, so number 3 passes and uses it up, and 4 is refused again. The count goes up before
    // SoftHSM answers, so a creation that fails there counts as well.
    if (creates && fullFrom && creations++ >= *fullFrom) {
        if (m_freed == 0) return kDeviceMemory;
        --m_freed;
    }
    // The room for a signature, and then its length.
    auto* length = function == "C_Sign" ? reinterpret_cast<ck::CK_ULONG*>(arguments[4]) : nullptr;
    // A call without a buffer only asks for the length and still gets the true one.
    if (length && signBufferTooSmall && arguments[3] != 0) *length = 1;

    const Word result = call(arguments.data());
    if (function == "C_DestroyObject" && result == ck::CKR_OK && isFull) ++m_freed;

    if (function == "C_Decrypt" && result != ck::CKR_OK && decryptRefusal != 0) return decryptRefusal;
    if (function == "C_FindObjects" && endlessSearch && result == ck::CKR_OK) {
        // Fills the caller's list to its end: with room for 10 and 3 real handles, 7 are invented.
        // A caller that searches until a list comes back short therefore does not finish.
        auto* handles = reinterpret_cast<ck::CK_OBJECT_HANDLE*>(arguments[1]);
        auto* found = reinterpret_cast<ck::CK_ULONG*>(arguments[3]);
        while (*found < arguments[2]) handles[(*found)++] = m_nextInvented++;
    }
    if (length && result == ck::CKR_OK && signatureLength && arguments[3] != 0) {
        auto* signature = reinterpret_cast<u8*>(arguments[3]);
        // For a signature of 256 bytes and a wanted length of 300, bytes 256 to 299 become zero;
        // for a shorter length the loop does nothing and only the reported length drops. The
        // caller's buffer has to hold the wanted length.
        for (size_t i = *length; i < *signatureLength; ++i) signature[i] = 0;
        *length = static_cast<ck::CK_ULONG>(*signatureLength);
    }
    // Asking for the count alone neither uses up a growth nor changes the answer. With slotGrowth
    // at 1 and two slots, the first list call reports 3 and the next one 2.
    if (function == "C_GetSlotList" && arguments[1] != 0 && result == ck::CKR_OK && slotGrowth > 0) {
        --slotGrowth;
        ++*reinterpret_cast<ck::CK_ULONG*>(arguments[2]);
    }
    return result;
}

}  // namespace Halyard::test
