#include "CryptoCore/random/Random.h"

#include <algorithm>

#include "CryptoCore/Words.h"
#include "CryptoCore/cipher/Cipher.h"
#include "CryptoCore/hash/Hash.h"

namespace Halyard {
namespace {

/// sum = sum + term + carry, on big-endian numbers of the term's length.
void addTo(u8* sum, ByteView term, u32 carry) {
    for (size_t i = term.size(); i-- > 0; carry >>= 8) {
        carry += sum[i] + term[i];
        sum[i] = static_cast<u8>(carry);
    }
}

u64 encrypted(Cipher& des, u64 value) {
    u8 input[sizeof value], output[sizeof value];
    storeLittle(input, value);
    des.encrypt(CipherMode::Ecb, nullptr, input, output);
    return loadLittle<u64>(output);
}

}  // namespace

bool zephRandomBits(MutableBytes output, size_t bits, RandomShape shape) {
    const MutableBytes number = output.first((bits + 7) / 8);
    if (!zephPoolRandom(number)) return false;

    const auto setBit = [&](size_t bit) { number[number.size() - 1 - bit / 8] |= 1 << (bit % 8); };
    number.front() &= 0xFF >> (8 * number.size() - bits);
    setBit(bits - 1);
    if (shape.twoTopBits) setBit(bits - 2);
    if (shape.odd) setBit(0);
    return true;
}

bool zephFipsRandom(MutableBytes output) {
    constexpr size_t kWidth = Hash::digestLength(HashType::Sha1);
    // The seeds of all whole rounds are drawn at once, into the places that their results will take.
    const size_t rest = output.size() % kWidth;
    Digest keyAndLastSeed(2 * kWidth);
    if (!zephPoolRandom({keyAndLastSeed.data(), keyAndLastSeed.size()})) return false;
    if (output.size() >= kWidth && !zephPoolRandom(output.first(output.size() - rest))) return false;

    u8* key = keyAndLastSeed.data();
    for (size_t at = 0; at < output.size(); at += kWidth) {
        const size_t wanted = std::min(kWidth, output.size() - at);
        Digest block(Hash::blockLength(HashType::Sha1));
        std::copy_n(wanted == kWidth ? &output[at] : key + kWidth, kWidth, block.data());
        addTo(block.data(), {key, kWidth}, 0);

        const Digest x = Hash(HashType::Sha1).update(block).chainingValue();
        addTo(key, x, 1);
        std::copy_n(x.data(), wanted, &output[at]);
    }
    return true;
}

bool zephDesRandom(MutableBytes output) {
    // The keys are no secret: all rests on A and B, which every call draws anew, so a forked process shares nothing.
    Cipher first(kDesAlgorithm), second(kDesAlgorithm);
    Digest bytes(2 * sizeof(u64));
    if (!first.setKey("Larkspur") || !second.setKey("Halyard.") || !zephPoolRandom({bytes.data(), bytes.size()})) {
        return false;
    }
    u64 a = loadLittle<u64>(bytes.data());
    u64 b = loadLittle<u64>(bytes.data() + sizeof a);
    for (size_t at = 0; at < output.size(); at += sizeof a) {
        const u64 t = encrypted(first, a ^ b);
        storeLittle(bytes.data(), encrypted(second, b) ^ t);
        std::copy_n(bytes.data(), std::min(sizeof a, output.size() - at), &output[at]);
        a = b;
        b = t;
    }
    return true;
}

}  // namespace Halyard
