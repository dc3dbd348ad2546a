#pragma once

#include "CryptoCore/AlgorithmId.h"
#include "Platform/ByteView.h"

namespace Halyard {

enum class CipherDirection { Encrypt, Decrypt };

/// A run of a cipher over some data: whole blocks in ECB and CBC, any length otherwise.
struct CipherPass {
    CipherDirection direction;
    CipherMode mode;
    u8* chain;  ///< one block: the IV going in, and the IV to continue with coming out; ECB does not use it
    ByteView input;
    u8* output;  ///< as long as the input, and apart from it
};

template <class... Modes>
constexpr u32 modeSet(Modes... modes) {
    return (... | (1U << static_cast<int>(modes)));
}

/// A cipher, whatever the size of its key. Its key state is plain bytes, which callers may store and bring back.
struct CipherFamily {
    size_t keyStateLength;
    size_t blockLength;  ///< 1 for a stream cipher, which takes any mode and no IV
    u32 modes;           ///< a modeSet
    bool ecbNeedsIv;

    /// False when the key is refused.
    bool (*schedule)(void* keyState, ByteView key);
    /// Whether a key state from outside is safe to run, and is that of a key of this length.
    bool (*isSound)(const void* keyState, size_t keyLength);
    void (*run)(void* keyState, const CipherPass& pass);
    /// Whether isSound takes exactly the states that some key makes, and so tells this family's states from any
    /// other bytes of their length.
    bool isSoundExact = false;

    bool isStream() const { return blockLength == 1; }
    bool offers(CipherMode mode) const {
        return isStream() || (mode >= CipherMode::Ecb && mode <= CipherMode::Ofb && (modes & modeSet(mode)) != 0);
    }
    size_t ivLength(CipherMode mode) const {
        return isStream() || (mode == CipherMode::Ecb && !ecbNeedsIv) ? 0 : blockLength;
    }
};

extern const CipherFamily kAesFamily;
extern const CipherFamily kAriaFamily;
extern const CipherFamily kDesFamily;
extern const CipherFamily kRc2Family;
extern const CipherFamily kRc4Family;
extern const CipherFamily kSeedFamily;
extern const CipherFamily kTripleDesFamily;

}  // namespace Halyard
