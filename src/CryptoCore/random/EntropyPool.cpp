// The process-wide pool behind every random value.

#include <algorithm>
#include <mutex>

#include "CryptoCore/hash/Hash.h"
#include "CryptoCore/random/Random.h"
#include "Platform/Entropy.h"
#include "Platform/Process.h"

namespace Halyard {
namespace {

/// What each draw takes from the operating system: 256 bits.
constexpr size_t kFreshEntropyLength = 32;

/// The operating system's generator is what the output rests on. The pool adds the history of all earlier draws, so
/// one poor reading does not give a key away.
class EntropyPool {
public:
    /// Every piece of output is a hash of the fresh entropy, the running digest and the next stretch of the pool.
    void draw(ByteView fresh, MutableBytes output) {
        for (size_t at = 0; at < output.size(); at += kStep) {
            const Digest piece = step(fresh);
            std::copy_n(piece.data(), std::min(kStep, output.size() - at), &output[at]);
        }
    }

private:
    static constexpr size_t kStep = Hash::digestLength(HashType::Sha256);
    static constexpr size_t kStretches = 32;

    /// What goes out and what stays are hashed apart, so neither tells anything of the other.
    Digest step(ByteView fresh) {
        u8* stretch = m_pool[m_position];
        m_position = (m_position + 1) % std::size(m_pool);

        Hash hash(HashType::Sha256);
        hash.update(fresh).update(m_running).update({stretch, kStep});
        const Digest kept = Hash(hash).update("keep").finish();
        for (size_t i = 0; i < kStep; ++i) stretch[i] ^= m_running[i] = kept[i];
        return hash.update("give").finish();
    }

    u8 m_pool[kStretches][kStep] = {};
    u8 m_running[kStep] = {};
    size_t m_position = 0;
};

platform::ForkLock g_poolLock;

// A fork finds the pool free, so that the child draws from it too.
[[maybe_unused]] const bool g_poolWaited =
    (platform::waitAcrossFork(platform::ForkRank::EntropyPool, g_poolLock), true);

}  // namespace

bool zephPoolRandom(MutableBytes output) {
    Digest fresh(kFreshEntropyLength);
    if (!platform::secureRandom(fresh.data(), fresh.size())) return false;

    static EntropyPool shared;
    // Nobody waits for the shared pool: a draw that finds it busy makes its own.
    if (const std::unique_lock lock(g_poolLock, std::try_to_lock); lock) {
        shared.draw(fresh, output);
    } else {
        EntropyPool own;
        own.draw(fresh, output);
        wipe(own);
    }
    classify(output.data(), output.size());  // until what is made of it shows
    return true;
}

}  // namespace Halyard
