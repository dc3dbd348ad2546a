// RC4. Its key state advances with every byte.

#include <algorithm>
#include <numeric>

#include "CryptoCore/cipher/Cipher.h"

namespace Halyard {
namespace {

/// Every value is reduced before it is used as an index, so any state is safe to run.
struct Rc4State {
    u32 i, j;
    u32 s[256];
};
static_assert(sizeof(Rc4State) == Cipher::kStateRoom);

bool schedule(void* keyState, ByteView key) {
    Rc4State& state = *static_cast<Rc4State*>(keyState);
    state.i = state.j = 0;
    std::iota(std::begin(state.s), std::end(state.s), 0);
    u8 j = 0;
    for (size_t i = 0; i < std::size(state.s); ++i) {
        j += state.s[i] + key[i % key.size()];
        std::swap(state.s[i], state.s[j]);
    }
    return true;
}

void run(void* keyState, const CipherPass& pass) {
    Rc4State& state = *static_cast<Rc4State*>(keyState);
    u8 i = static_cast<u8>(state.i), j = static_cast<u8>(state.j);
    u8* output = pass.output;
    for (const u8 byte : pass.input) {
        j += state.s[++i];
        std::swap(state.s[i], state.s[j]);
        *output++ = static_cast<u8>(byte ^ state.s[(state.s[i] + state.s[j]) & 0xFF]);
    }
    state.i = i;
    state.j = j;
}

}  // namespace

constinit const CipherFamily kRc4Family = {
    .keyStateLength = sizeof(Rc4State),
    .blockLength = 1,
    .schedule = schedule,
    .isSound = [](const void*, size_t) { return true; },
    .run = run,
};

}  // namespace Halyard
