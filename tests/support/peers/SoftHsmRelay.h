#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "LarkApi/PKCS11/Cryptoki.h"
#include "support/ForwardingModule.h"

namespace Halyard::test {

/// The test module in front of SoftHSM: every call goes on to SoftHSM, and the test sees it in `calls` and may steer
/// it as with any ForwardingModule. So a test can play a token that SoftHSM is not. Build it after the SoftHsm whose
/// configuration it is to read.
class SoftHsmRelay : public ForwardingModule {
public:
    using Result = Word;

    SoftHsmRelay();

    /// What C_Decrypt answers in place of any refusal of SoftHSM's, when not 0: a token that calls bad padding so.
    Result decryptRefusal = 0;
    /// Whether the slots show raw RSA (CKM_RSA_X_509).
    bool showsRawRsa = true;

    // Misbehaviours of modules in the field, all off at first.

    /// Searches pass over these attributes of their templates, as some modules do CKA_ID.
    std::set<ck::CK_ULONG> ignoredInSearches;
    /// C_FindObjects never runs out: after SoftHSM's handles come ever new ones that name no object.
    bool endlessSearch = false;
    /// C_Sign answers CKR_OK with a signature of this length, cut or padded with zeros.
    std::optional<size_t> signatureLength;
    /// C_Sign gets room for one byte whatever the caller gives, and SoftHSM answers CKR_BUFFER_TOO_SMALL.
    bool signBufferTooSmall = false;
    /// So many times, C_GetSlotList with a list says that it holds one slot more than it has room for.
    int slotGrowth = 0;
    /// The calls that put objects on the token (C_CreateObject, C_UnwrapKey, C_GenerateKeyPair) from now on: from
    /// the one of number `creation` (0 the next) the token is full, and each answers CKR_DEVICE_MEMORY, but for as
    /// many as objects were destroyed since. std::nullopt gives it room again.
    void fillAt(std::optional<size_t> creation) {
        creations = 0;
        fullFrom = creation;
        m_freed = 0;
    }
    /// The same for the one creation of that number alone, as a token that fails a write of its own accord.
    void refuseAt(std::optional<size_t> creation) {
        creations = 0;
        refused = creation;
    }
    /// The same from the creation of that number on, whatever is destroyed: a token that takes no write any more, not
    /// even one that would put back what it held.
    void refuseFrom(std::optional<size_t> creation) {
        creations = 0;
        refusedFrom = creation;
    }
    size_t creations = 0;
    std::optional<size_t> fullFrom;
    std::optional<size_t> refused;
    std::optional<size_t> refusedFrom;

private:
    /// Passes a call on with the arguments that the misbehaviours change.
    Result relay(std::string_view function, std::vector<Word>& arguments, const std::function<Word(const Word*)>& call);

    platform::Module m_softHsm;
    Word m_nextInvented = 0x7F000000;
    size_t m_freed = 0;
};

}  // namespace Halyard::test
