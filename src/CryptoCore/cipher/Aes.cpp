// AES (FIPS 197), with tables or, where the processor has them, with its constant-time instructions.

#include "CryptoCore/cipher/BlockModes.h"
#include "CryptoCore/cipher/SBoxes.h"
#include "Platform/CpuFeatures.h"

#if defined(__x86_64__)
#include <wmmintrin.h>
#endif

namespace Halyard {
namespace {

// A word is a column with row 0 in its low byte, so round keys lie in memory as the instructions expect them.

/// The S-box, then the circulant matrix whose first column is `column`.
constexpr WordTables substituteAndMix(const SBox& box, std::array<u8, 4> column) {
    return WordTables([&](size_t row, u8 byte) {
        u32 word = 0;
        for (size_t i = 0; i < 4; ++i) word |= u32{fieldProduct(box[byte], column[i])} << (8 * i);
        return std::rotl(word, static_cast<int>(8 * row));
    });
}

constexpr WordTables kRound = substituteAndMix(kAesSBox, {2, 1, 1, 3});
constexpr WordTables kLastRound = substituteAndMix(kAesSBox, {1, 0, 0, 0});
constexpr WordTables kInverseRound = substituteAndMix(kAesInverseSBox, {14, 9, 13, 11});
constexpr WordTables kInverseLastRound = substituteAndMix(kAesInverseSBox, {1, 0, 0, 0});

bool hasAesInstructions() {
#if defined(__x86_64__)
    return platform::cpuHas(platform::CpuFeature::AesNi);
#else
    return false;
#endif
}

#if defined(__x86_64__)
/// SubWord, which AESKEYGENASSIST applies to the second word of its operand.
[[gnu::target("aes")]] u32 substituteWordX86(u32 word) {
    const __m128i assisted = _mm_aeskeygenassist_si128(_mm_set_epi32(0, 0, static_cast<int>(word), 0), 0);
    return static_cast<u32>(_mm_cvtsi128_si32(assisted));
}

[[gnu::target("aes")]] u32 inverseMixWordX86(u32 word) {
    return static_cast<u32>(_mm_cvtsi128_si32(_mm_aesimc_si128(_mm_cvtsi32_si128(static_cast<int>(word)))));
}
#endif

/// The S-box on each byte of a key word, and InvMixColumns: by table, or where the processor has them by its
/// instructions, so that the key schedule is as free of secret addresses as the rounds.
struct KeyWordSteps {
    u32 (*substitute)(u32 word);
    u32 (*inverseMix)(u32 word);

    static KeyWordSteps choose() {
#if defined(__x86_64__)
        if (hasAesInstructions()) return {substituteWordX86, inverseMixWordX86};
#endif
        // The inverse tables undo the S-box of the forward ones and leave InvMixColumns.
        return {[](u32 word) { return kLastRound(word); }, [](u32 word) { return kInverseRound(kLastRound(word)); }};
    }
};

/// The key state, and the cipher on any implementation of its Rounds.
template <class Rounds>
class Aes {
public:
    using Block = typename Rounds::Block;
    static constexpr size_t kBlockLength = 16;
    static constexpr size_t kLanes = Rounds::kLanes;
    static constexpr u32 kModes = modeSet(CipherMode::Ecb, CipherMode::Cbc);

    static Block load(const void* bytes) {
        Block block;
        std::memcpy(&block, bytes, sizeof block);
        return block;
    }
    static void store(u8* bytes, const Block& block) { std::memcpy(bytes, &block, sizeof block); }

    bool setKey(ByteView key) {
        const size_t keyWords = key.size() / 4;
        m_keyBits = static_cast<u32>(8 * key.size());
        m_rounds = static_cast<u32>(keyWords + 6);
        std::memcpy(m_encryptionKeys, key.data(), key.size());

        const size_t words = 4 * (m_rounds + 1);
        const KeyWordSteps steps = KeyWordSteps::choose();
        u8 constant = 1;
        for (size_t i = keyWords, column = 0; i < words; ++i, column = column + 1 == keyWords ? 0 : column + 1) {
            u32 word = m_encryptionKeys[i - 1];
            if (column == 0) {
                word = steps.substitute(std::rotr(word, 8)) ^ std::exchange(constant, fieldProduct(constant, 2));
            } else if (column == 4 && keyWords == 8) {
                word = steps.substitute(word);
            }
            m_encryptionKeys[i] = m_encryptionKeys[i - keyWords] ^ word;
        }
        // The equivalent inverse cipher (5.3.5).
        for (size_t i = 0; i < words; ++i) {
            const u32 word = m_encryptionKeys[4 * (m_rounds - i / 4) + i % 4];
            m_decryptionKeys[i] = i < 4 || i >= words - 4 ? word : steps.inverseMix(word);
        }
        return true;
    }

    bool isSound(size_t keyLength) const { return m_rounds == keyLength / 4 + 6; }

    void encrypt(auto&... blocks) const { crypt<CipherDirection::Encrypt>(m_encryptionKeys, blocks...); }
    void decrypt(auto&... blocks) const { crypt<CipherDirection::Decrypt>(m_decryptionKeys, blocks...); }

private:
    template <CipherDirection Direction>
    void crypt(const u32* keys, auto&... blocks) const {
        const u32* lastKey = keys + 4 * m_rounds;
        ((blocks = blocks ^ load(keys)), ...);
        for (keys += 4; keys != lastKey; keys += 4) (Rounds::template apply<Direction, false>(blocks, load(keys)), ...);
        (Rounds::template apply<Direction, true>(blocks, load(lastKey)), ...);
    }

    u32 m_encryptionKeys[60];
    u32 m_decryptionKeys[60];
    u32 m_rounds;
    u32 m_keyBits;
};

struct TableRounds {
    using Block = FourWords;
    static constexpr size_t kLanes = 2;

    template <CipherDirection Direction, bool Last>
    static void apply(Block& block, const Block& key) {
        const auto [a, b, c, d] = block;
        if constexpr (Direction == CipherDirection::Encrypt) {
            const WordTables& t = Last ? kLastRound : kRound;
            block = key ^ Block { t(a, b, c, d), t(b, c, d, a), t(c, d, a, b), t(d, a, b, c) };
        } else {
            const WordTables& t = Last ? kInverseLastRound : kInverseRound;
            block = key ^ Block { t(a, d, c, b), t(b, a, d, c), t(c, b, a, d), t(d, c, b, a) };
        }
    }
};

#if defined(__x86_64__)
struct X86Rounds {
    using Block = __m128i;
    static constexpr size_t kLanes = 8;

    template <CipherDirection Direction, bool Last>
    [[gnu::target("aes")]] static void apply(Block& block, Block key) {
        if constexpr (Direction == CipherDirection::Encrypt) {
            block = Last ? _mm_aesenclast_si128(block, key) : _mm_aesenc_si128(block, key);
        } else {
            block = Last ? _mm_aesdeclast_si128(block, key) : _mm_aesdec_si128(block, key);
        }
    }
};

[[gnu::target("aes"), gnu::flatten]] void runX86(void* keyState, const CipherPass& pass) {
    BlockModes<Aes<X86Rounds>>::run(*static_cast<const Aes<X86Rounds>*>(keyState), pass);
}
#endif

void run(void* keyState, const CipherPass& pass) {
#if defined(__x86_64__)
    if (hasAesInstructions()) return runX86(keyState, pass);
#endif
    runBlockCipher<Aes<TableRounds>>(keyState, pass);
}

}  // namespace

constinit const CipherFamily kAesFamily = [] {
    CipherFamily family = blockCipherFamily<Aes<TableRounds>, 488>();
    family.ecbNeedsIv = true;  // it takes no part, but callers are used to being asked for it
    family.run = run;
    return family;
}();

}  // namespace Halyard
