// ARIA (RFC 5794).

#include "CryptoCore/cipher/BlockModes.h"
#include "CryptoCore/cipher/SBoxes.h"

namespace Halyard {
namespace {

// clang-format off
constexpr SBox kSb2 = {
    0xe2, 0x4e, 0x54, 0xfc, 0x94, 0xc2, 0x4a, 0xcc, 0x62, 0x0d, 0x6a, 0x46, 0x3c, 0x4d, 0x8b, 0xd1,
    0x5e, 0xfa, 0x64, 0xcb, 0xb4, 0x97, 0xbe, 0x2b, 0xbc, 0x77, 0x2e, 0x03, 0xd3, 0x19, 0x59, 0xc1,
    0x1d, 0x06, 0x41, 0x6b, 0x55, 0xf0, 0x99, 0x69, 0xea, 0x9c, 0x18, 0xae, 0x63, 0xdf, 0xe7, 0xbb,
    0x00, 0x73, 0x66, 0xfb, 0x96, 0x4c, 0x85, 0xe4, 0x3a, 0x09, 0x45, 0xaa, 0x0f, 0xee, 0x10, 0xeb,
    0x2d, 0x7f, 0xf4, 0x29, 0xac, 0xcf, 0xad, 0x91, 0x8d, 0x78, 0xc8, 0x95, 0xf9, 0x2f, 0xce, 0xcd,
    0x08, 0x7a, 0x88, 0x38, 0x5c, 0x83, 0x2a, 0x28, 0x47, 0xdb, 0xb8, 0xc7, 0x93, 0xa4, 0x12, 0x53,
    0xff, 0x87, 0x0e, 0x31, 0x36, 0x21, 0x58, 0x48, 0x01, 0x8e, 0x37, 0x74, 0x32, 0xca, 0xe9, 0xb1,
    0xb7, 0xab, 0x0c, 0xd7, 0xc4, 0x56, 0x42, 0x26, 0x07, 0x98, 0x60, 0xd9, 0xb6, 0xb9, 0x11, 0x40,
    0xec, 0x20, 0x8c, 0xbd, 0xa0, 0xc9, 0x84, 0x04, 0x49, 0x23, 0xf1, 0x4f, 0x50, 0x1f, 0x13, 0xdc,
    0xd8, 0xc0, 0x9e, 0x57, 0xe3, 0xc3, 0x7b, 0x65, 0x3b, 0x02, 0x8f, 0x3e, 0xe8, 0x25, 0x92, 0xe5,
    0x15, 0xdd, 0xfd, 0x17, 0xa9, 0xbf, 0xd4, 0x9a, 0x7e, 0xc5, 0x39, 0x67, 0xfe, 0x76, 0x9d, 0x43,
    0xa7, 0xe1, 0xd0, 0xf5, 0x68, 0xf2, 0x1b, 0x34, 0x70, 0x05, 0xa3, 0x8a, 0xd5, 0x79, 0x86, 0xa8,
    0x30, 0xc6, 0x51, 0x4b, 0x1e, 0xa6, 0x27, 0xf6, 0x35, 0xd2, 0x6e, 0x24, 0x16, 0x82, 0x5f, 0xda,
    0xe6, 0x75, 0xa2, 0xef, 0x2c, 0xb2, 0x1c, 0x9f, 0x5d, 0x6f, 0x80, 0x0a, 0x72, 0x44, 0x9b, 0x6c,
    0x90, 0x0b, 0x5b, 0x33, 0x7d, 0x5a, 0x52, 0xf3, 0x61, 0xa1, 0xf7, 0xb0, 0xd6, 0x3f, 0x7c, 0x6d,
    0xed, 0x14, 0xe0, 0xa5, 0x3d, 0x22, 0xb3, 0xf8, 0x89, 0xde, 0x71, 0x1a, 0xaf, 0xba, 0xb5, 0x81,
};
// clang-format on

/// SB1 to SB4. Odd rounds apply them to the bytes of a word in this order, even rounds start from the third.
constexpr SBox kBoxes[4] = {kAesSBox, kSb2, kAesInverseSBox, inverseOf(kSb2)};

constexpr FourWords kScheduleConstants[3] = {{0x517cc1b7, 0x27220a94, 0xfe13abe8, 0xfa9a6ee0},
                                             {0x6db14acc, 0x9e21c820, 0xff28b1d5, 0xef5de2b0},
                                             {0xdb92371d, 0x2126e970, 0x03249775, 0x04e8c90e}};

// The diffusion layer A factors into steps on words: make each byte the sum of the other three in its word (which the
// tables do along with the substitution), mix the words, permute the bytes within them, and mix the words again.

constexpr WordTables substitution(size_t firstBox, bool spread) {
    // Position 0 is the low byte, so the top byte, the first one loaded, takes `firstBox`. With
    // firstBox 2, the bytes from the top down take boxes 2, 3, 0 and 1.
    return WordTables([=](size_t position, u8 byte) {
        const u32 own = 0xFFU << (8 * position);
        return inEveryByte(kBoxes[(firstBox + 3 - position) % 4][byte]) & (spread ? ~own : own);
    });
}

constexpr WordTables kOddLayer = substitution(0, true);
constexpr WordTables kEvenLayer = substitution(2, true);
// The number of rounds is even, so the last one uses the even boxes. A second key addition takes
// the place of its diffusion, hence no spreading: each output stays in its own byte.
constexpr WordTables kLastLayer = substitution(2, false);

FourWords eachWord(const FourWords& x, const auto& function) {
    return {function(x.a), function(x.b), function(x.c), function(x.d)};
}

// Each result is the XOR of three words, leaving out d, b, c and a in turn. Sharing `bc` and `ad`
// brings eight XORs down to six.
FourWords mixWords(const FourWords& x) {
    const u32 bc = x.b ^ x.c;
    const u32 ad = x.a ^ x.d;
    return {x.a ^ bc, ad ^ x.c, ad ^ x.b, x.d ^ bc};
}

FourWords finishDiffusion(const FourWords& spread) {
    const FourWords x = mixWords(spread);
    // For the second word, reversal and rotation together swap the bytes in each half: 0x01020304
    // becomes 0x04030201, then 0x02010403.
    return mixWords({x.a, std::rotl(swapBytes(x.b), 16), std::rotl(x.c, 16), swapBytes(x.d)});
}

// Layer A alone, for words that do not go through the tables. The three rotations do the spreading
// that the tables otherwise include.
FourWords diffuse(const FourWords& x) {
    return finishDiffusion(eachWord(x, [](u32 w) { return std::rotl(w, 8) ^ std::rotl(w, 16) ^ std::rotl(w, 24); }));
}

FourWords round(const WordTables& layer, const FourWords& x, const FourWords& key) {
    return finishDiffusion(eachWord(x ^ key, layer));
}

/// `bits` is not a multiple of 32.
FourWords rotateRight(FourWords x, int bits) {
    // Whole words move first. For 67 bits, two turns give {c, d, a, b} and leave 3 bits for
    // `join`. A remainder of 0 or 32 would make one of its shifts 32 wide, which is undefined for
    // a u32.
    for (; bits > 32; bits -= 32) x = {x.d, x.a, x.b, x.c};
    const auto join = [bits](u32 high, u32 low) { return high << (32 - bits) | low >> bits; };
    return {join(x.d, x.a), join(x.a, x.b), join(x.b, x.c), join(x.c, x.d)};
}

class Aria {
public:
    using Block = FourWords;
    static constexpr size_t kBlockLength = 16;
    static constexpr size_t kLanes = 2;
    static constexpr u32 kModes = modeSet(CipherMode::Ecb, CipherMode::Cbc);

    static Block load(const u8* bytes) { return Block::loadBig(bytes); }
    static void store(u8* bytes, const Block& block) { block.storeBig(bytes); }

    // The key must be 16, 24 or 32 bytes: `padded` holds no more, and `first` would wrap around
    // below 16. Cipher::setKey cuts the key to the length in its table.
    bool setKey(ByteView key) {
        // Must come before the call of rounds(), which works from it.
        m_keyBits = static_cast<u32>(8 * key.size());
        u8 padded[32] = {};
        std::copy(key.begin(), key.end(), padded);

        // The key length picks the starting constant: 16 bytes use rows 0, 1, 2, 24 bytes use 1,
        // 2, 0 and 32 bytes use 2, 0, 1.
        const size_t first = (key.size() - 16) / 8;
        FourWords w[4] = {load(padded)};
        w[1] = round(kOddLayer, w[0], kScheduleConstants[first]) ^ load(padded + 16);
        w[2] = round(kEvenLayer, w[1], kScheduleConstants[(first + 1) % 3]) ^ w[0];
        w[3] = round(kOddLayer, w[2], kScheduleConstants[(first + 2) % 3]) ^ w[1];

        constexpr int kRotations[] = {19, 31, 128 - 61, 128 - 31, 128 - 19};
        const size_t last = rounds();
        for (size_t i = 0; i <= last; ++i) {
            // Each rotation serves four round keys. A 256-bit key has 16 rounds and so 17 keys;
            // the last, i = 16, is w[0] ^ rotateRight(w[1], 109).
            const FourWords roundKey = w[i % 4] ^ rotateRight(w[(i + 1) % 4], kRotations[i / 4]);
            m_encryptionKeys[i] = roundKey;
            // Decryption runs the same rounds with the keys reversed. Moving a key addition across
            // the diffusion means diffusing the key too; the two outer keys have no diffusion to
            // cross.
            m_decryptionKeys[last - i] = i == 0 || i == last ? roundKey : diffuse(roundKey);
        }
        wipe(padded);
        wipe(w);
        return true;
    }

    // Compares the key size only, not the round keys. That size sets how far crypt() reads into
    // the 17 keys.
    bool isSound(size_t keyLength) const { return m_keyBits == 8 * keyLength; }

    void encrypt(auto&... blocks) const { crypt(m_encryptionKeys, blocks...); }
    void decrypt(auto&... blocks) const { crypt(m_decryptionKeys, blocks...); }

private:
    // 128, 192 and 256 bits give 12, 14 and 16 rounds.
    size_t rounds() const { return (m_keyBits + 256) / 32; }

    void crypt(const FourWords* key, auto&... blocks) const {
        // Stops two rounds early, as the final pair differs. With 12 rounds the loop uses keys 0
        // to 9, leaving keys 10, 11 and 12 for the lines after it.
        for (const FourWords* lastOdd = key + rounds() - 2; key != lastOdd; key += 2) {
            ((blocks = round(kOddLayer, blocks, key[0])), ...);
            ((blocks = round(kEvenLayer, blocks, key[1])), ...);
        }
        ((blocks = round(kOddLayer, blocks, key[0])), ...);
        ((blocks = eachWord(blocks ^ key[1], kLastLayer) ^ key[2]), ...);
    }

    FourWords m_encryptionKeys[17];
    FourWords m_decryptionKeys[17];
    u32 m_keyBits;
};

}  // namespace

// Two schedules of 17 keys at 16 bytes each, plus 4 bytes for the key size, make 548.
constinit const CipherFamily kAriaFamily = blockCipherFamily<Aria, 548>();

}  // namespace Halyard
