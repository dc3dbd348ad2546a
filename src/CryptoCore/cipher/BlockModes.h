#pragma once

// The modes of operation (NIST SP 800-38A), written once and compiled into each block cipher.

#include <algorithm>
#include <utility>

#include "CryptoCore/Words.h"
#include "CryptoCore/cipher/Cipher.h"
#include "Platform/SecureMemory.h"

namespace Halyard {

/// A key schedule that can encrypt and decrypt.
///
/// A Block is the form the rounds work on. Loading only moves bits about, so chaining can stay in that form.
/// `encrypt` and `decrypt` take any number of blocks and interleave their rounds, which hides the latency of each;
/// kLanes is the number that does it best.
template <class C>
concept BlockCipher = requires(const C& cipher, typename C::Block block, u8* bytes) {
    C::kBlockLength + C::kLanes + C::kModes;
    C::store(bytes, C::load(bytes) ^ block);
    cipher.encrypt(block);
    cipher.decrypt(block, block);
};

/// The Block of the 128-bit ciphers.
struct FourWords {
    u32 a, b, c, d;

    static FourWords loadBig(const u8* bytes) {
        using Halyard::loadBig;
        return {loadBig<u32>(bytes), loadBig<u32>(bytes + 4), loadBig<u32>(bytes + 8), loadBig<u32>(bytes + 12)};
    }

    void storeBig(u8* bytes) const {
        for (const u32 word : {a, b, c, d}) Halyard::storeBig(std::exchange(bytes, bytes + 4), word);
    }

    friend FourWords operator^(const FourWords& x, const FourWords& y) {
        return {x.a ^ y.a, x.b ^ y.b, x.c ^ y.c, x.d ^ y.d};
    }
};

template <BlockCipher C>
class BlockModes {
public:
    static void run(const C& cipher, const CipherPass& pass) {
        const bool encrypting = pass.direction == CipherDirection::Encrypt;
        if (pass.mode == CipherMode::Ecb) return ecb(cipher, pass);
        if (pass.mode == CipherMode::Cbc) return encrypting ? cbcEncrypt(cipher, pass) : cbcDecrypt(cipher, pass);
        if constexpr ((C::kModes & modeSet(CipherMode::Cfb, CipherMode::Ofb)) != 0) feedback(cipher, pass);
    }

private:
    using Block = typename C::Block;
    static constexpr size_t kLength = C::kBlockLength;
    /// CFB and OFB feed back 64 bits, whatever the block.
    static constexpr size_t kFeedbackLength = 8;

    static void ecb(const C& cipher, const CipherPass& pass) {
        for (size_t at = 0; at < pass.input.size(); at += kLength) {
            Block block = C::load(pass.input.data() + at);
            pass.direction == CipherDirection::Encrypt ? cipher.encrypt(block) : cipher.decrypt(block);
            C::store(pass.output + at, block);
        }
    }

    static void cbcEncrypt(const C& cipher, CipherPass pass) {
        Block chain = C::load(pass.chain);
        for (size_t at = 0; at < pass.input.size(); at += kLength) {
            chain = chain ^ C::load(pass.input.data() + at);
            cipher.encrypt(chain);
            C::store(pass.output + at, chain);
        }
        C::store(pass.chain, chain);
    }

    static void cbcDecrypt(const C& cipher, CipherPass pass) {
        const u8* input = pass.input.data();
        const u8* previous = pass.chain;
        const auto decryptWhileAny = [&]<size_t... Lane>(std::index_sequence<Lane...>) {
            constexpr size_t kStride = sizeof...(Lane) * kLength;
            for (; static_cast<size_t>(pass.input.end() - input) >= kStride; input += kStride, pass.output += kStride) {
                Block blocks[] = {C::load(input + Lane * kLength)...};
                cipher.decrypt(blocks[Lane]...);
                (C::store(pass.output + Lane * kLength,
                          blocks[Lane] ^ C::load(Lane == 0 ? previous : input + (Lane - 1) * kLength)),
                 ...);
                previous = input + kStride - kLength;
            }
        };
        decryptWhileAny(std::make_index_sequence<C::kLanes>());
        decryptWhileAny(std::index_sequence<0>());
        std::memmove(pass.chain, previous, kLength);
    }

    /// CFB and OFB. A last partial unit takes the leading bytes of its key stream.
    static void feedback(const C& cipher, const CipherPass& pass) {
        u8 stream[kLength];
        for (size_t at = 0; at < pass.input.size(); at += kFeedbackLength) {
            Block block = C::load(pass.chain);
            cipher.encrypt(block);
            C::store(stream, block);

            const ByteView unit = pass.input.sub(at, kFeedbackLength);
            for (size_t i = 0; i < unit.size(); ++i) pass.output[at + i] = unit[i] ^ stream[i];

            const u8* cipherText = pass.direction == CipherDirection::Encrypt ? pass.output + at : unit.data();
            u8* vacated = std::copy(pass.chain + unit.size(), pass.chain + kLength, pass.chain);
            std::copy_n(pass.mode == CipherMode::Ofb ? stream : cipherText, unit.size(), vacated);
        }
        wipe(stream);
    }
};

/// Everything is inlined, so that the blocks stay in registers.
template <BlockCipher C>
[[gnu::flatten]] void runBlockCipher(void* keyState, const CipherPass& pass) {
    BlockModes<C>::run(*static_cast<const C*>(keyState), pass);
}

/// The family of a BlockCipher that is its own key state. It has `bool setKey(ByteView)`, and `bool isSound(size_t)` if
/// some states are unsafe to run, with `kIsSoundExact` if that takes no state but a key's schedule. Callers see the
/// length of key states, so it is spelt out and checked.
template <BlockCipher C, size_t KeyStateLength>
constexpr CipherFamily blockCipherFamily() {
    static_assert(std::is_trivially_copyable_v<C> && sizeof(C) == KeyStateLength && sizeof(C) <= Cipher::kStateRoom);
    constexpr bool kIsSoundExact = requires {
        C::kIsSoundExact;
    };
    return {
        .keyStateLength = KeyStateLength,
        .blockLength = C::kBlockLength,
        .modes = C::kModes,
        .ecbNeedsIv = false,
        .schedule = [](void* keyState, ByteView key) { return (*static_cast<C*>(keyState) = C{}).setKey(key); },
        .isSound =
            []([[maybe_unused]] const void* keyState, [[maybe_unused]] size_t keyLength) {
                if constexpr (requires { &C::isSound; }) {
                    return static_cast<const C*>(keyState)->isSound(keyLength);
                }
                return true;
            },
        .run = runBlockCipher<C>,
        .isSoundExact = kIsSoundExact,
    };
}

}  // namespace Halyard
