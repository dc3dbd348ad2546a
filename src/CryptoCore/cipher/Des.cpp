// DES (FIPS 46-3) and triple DES (NIST SP 800-67).

#include <array>
#include <cstring>

#include "CryptoCore/cipher/BlockModes.h"
#include "CryptoCore/cipher/SBoxes.h"

namespace Halyard {
namespace {

// clang-format off
constexpr u8 kSBoxes[8][4][16] = {
    {{14,  4, 13,  1,  2, 15, 11,  8,  3, 10,  6, 12,  5,  9,  0,  7},
     { 0, 15,  7,  4, 14,  2, 13,  1, 10,  6, 12, 11,  9,  5,  3,  8},
     { 4,  1, 14,  8, 13,  6,  2, 11, 15, 12,  9,  7,  3, 10,  5,  0},
     {15, 12,  8,  2,  4,  9,  1,  7,  5, 11,  3, 14, 10,  0,  6, 13}},
    {{15,  1,  8, 14,  6, 11,  3,  4,  9,  7,  2, 13, 12,  0,  5, 10},
     { 3, 13,  4,  7, 15,  2,  8, 14, 12,  0,  1, 10,  6,  9, 11,  5},
     { 0, 14,  7, 11, 10,  4, 13,  1,  5,  8, 12,  6,  9,  3,  2, 15},
     {13,  8, 10,  1,  3, 15,  4,  2, 11,  6,  7, 12,  0,  5, 14,  9}},
    {{10,  0,  9, 14,  6,  3, 15,  5,  1, 13, 12,  7, 11,  4,  2,  8},
     {13,  7,  0,  9,  3,  4,  6, 10,  2,  8,  5, 14, 12, 11, 15,  1},
     {13,  6,  4,  9,  8, 15,  3,  0, 11,  1,  2, 12,  5, 10, 14,  7},
     { 1, 10, 13,  0,  6,  9,  8,  7,  4, 15, 14,  3, 11,  5,  2, 12}},
    {{ 7, 13, 14,  3,  0,  6,  9, 10,  1,  2,  8,  5, 11, 12,  4, 15},
     {13,  8, 11,  5,  6, 15,  0,  3,  4,  7,  2, 12,  1, 10, 14,  9},
     {10,  6,  9,  0, 12, 11,  7, 13, 15,  1,  3, 14,  5,  2,  8,  4},
     { 3, 15,  0,  6, 10,  1, 13,  8,  9,  4,  5, 11, 12,  7,  2, 14}},
    {{ 2, 12,  4,  1,  7, 10, 11,  6,  8,  5,  3, 15, 13,  0, 14,  9},
     {14, 11,  2, 12,  4,  7, 13,  1,  5,  0, 15, 10,  3,  9,  8,  6},
     { 4,  2,  1, 11, 10, 13,  7,  8, 15,  9, 12,  5,  6,  3,  0, 14},
     {11,  8, 12,  7,  1, 14,  2, 13,  6, 15,  0,  9, 10,  4,  5,  3}},
    {{12,  1, 10, 15,  9,  2,  6,  8,  0, 13,  3,  4, 14,  7,  5, 11},
     {10, 15,  4,  2,  7, 12,  9,  5,  6,  1, 13, 14,  0, 11,  3,  8},
     { 9, 14, 15,  5,  2,  8, 12,  3,  7,  0,  4, 10,  1, 13, 11,  6},
     { 4,  3,  2, 12,  9,  5, 15, 10, 11, 14,  1,  7,  6,  0,  8, 13}},
    {{ 4, 11,  2, 14, 15,  0,  8, 13,  3, 12,  9,  7,  5, 10,  6,  1},
     {13,  0, 11,  7,  4,  9,  1, 10, 14,  3,  5, 12,  2, 15,  8,  6},
     { 1,  4, 11, 13, 12,  3,  7, 14, 10, 15,  6,  8,  0,  5,  9,  2},
     { 6, 11, 13,  8,  1,  4, 10,  7,  9,  5,  0, 15, 14,  2,  3, 12}},
    {{13,  2,  8,  4,  6, 15, 11,  1, 10,  9,  3, 14,  5,  0, 12,  7},
     { 1, 15, 13,  8, 10,  3,  7,  4, 12,  5,  6, 11,  0, 14,  9,  2},
     { 7, 11,  4,  1,  9, 12, 14,  2,  0,  6, 10, 13, 15,  3,  5,  8},
     { 2,  1, 14,  7,  4, 10,  8, 13, 15, 12,  9,  0,  3,  5,  6, 11}},
};
constexpr u8 kP[] = {
    16,  7, 20, 21, 29, 12, 28, 17,  1, 15, 23, 26,  5, 18, 31, 10,
     2,  8, 24, 14, 32, 27,  3,  9, 19, 13, 30,  6, 22, 11,  4, 25,
};
constexpr u8 kPc1[] = {
    57, 49, 41, 33, 25, 17,  9,  1, 58, 50, 42, 34, 26, 18, 10,  2, 59, 51, 43, 35, 27, 19, 11,  3, 60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15,  7, 62, 54, 46, 38, 30, 22, 14,  6, 61, 53, 45, 37, 29, 21, 13,  5, 28, 20, 12,  4,
};
constexpr u8 kPc2[] = {
    14, 17, 11, 24,  1,  5,  3, 28, 15,  6, 21, 10, 23, 19, 12,  4, 26,  8, 16,  7, 27, 20, 13,  2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32,
};
constexpr int kKeyShifts[] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

/// The weak keys, then the semi-weak pairs. They are compared with their parity bits, so eight zero bytes pass.
constexpr u64 kWeakKeys[] = {
    0x0101010101010101, 0xfefefefefefefefe, 0xe0e0e0e0f1f1f1f1, 0x1f1f1f1f0e0e0e0e,
    0x011f011f010e010e, 0x1f011f010e010e01, 0x01e001e001f101f1, 0xe001e001f101f101,
    0x01fe01fe01fe01fe, 0xfe01fe01fe01fe01, 0x1fe01fe00ef10ef1, 0xe01fe01ff10ef10e,
    0x1ffe1ffe0efe0efe, 0xfe1ffe1ffe0efe0e, 0xe0fee0fef1fef1fe, 0xfee0fee0fef1fef1,
};
// clang-format on

/// The standard numbers the bits of a value `width` bits wide from 1, starting with the most significant.
template <size_t N>
constexpr u64 permute(u64 value, int width, const u8 (&sources)[N]) {
    u64 result = 0;
    for (const u8 source : sources) result = result << 1 | (value >> (width - source) & 1);
    return result;
}

/// PC-2 by nibbles. The six bits for S-box 2, 4, 6 and 8 fall into the bytes of the low word, the others into the high.
constexpr auto kSubkeyBits = [] {
    std::array<std::array<u64, 16>, 14> table{};
    for (size_t nibble = 0; nibble < table.size(); ++nibble) {
        for (u64 value = 0; value < 16; ++value) {
            const u64 subkey = permute(value << (4 * nibble), 56, kPc2);
            for (int box = 0; box < 8; ++box) {
                table[nibble][value] |= (subkey >> (42 - 6 * box) & 63) << (8 * (3 - box / 2) + 32 * (1 - box % 2));
            }
        }
    }
    return table;
}();

// The halves of a block are kept rotated left by one. The expansion E then costs nothing: the low six bits of each byte
// feed S-box 2, 4, 6 and 8, and after four more bits of rotation to the right the other four.

constexpr WordTables substituteAndPermute(size_t lastBox) {
    return WordTables([=](size_t position, u8 bits) {
        const size_t box = lastBox - 2 * position;
        const u64 output = kSBoxes[box][(bits >> 4 & 2) | (bits & 1)][bits >> 1 & 15];
        return std::rotl(static_cast<u32>(permute(output << (28 - 4 * box), 32, kP)), 1);
    });
}

constexpr WordTables kEvenBoxes = substituteAndPermute(7);
constexpr WordTables kOddBoxes = substituteAndPermute(6);

/// A block after the initial permutation, which triple DES and chaining thus pass through only once.
struct Halves {
    u32 left, right;

    friend Halves operator^(Halves x, Halves y) { return {x.left ^ y.left, x.right ^ y.right}; }
};

/// Exchanges the bits of one half under the mask with those `distance` further up in the other.
struct BitExchange {
    bool leftIsHigh;
    int distance;
    u32 mask;

    void apply(u32& left, u32& right) const {
        u32& high = leftIsHigh ? left : right;
        u32& low = leftIsHigh ? right : left;
        const u32 difference = ((high >> distance) ^ low) & mask;
        low ^= difference;
        high ^= difference << distance;
    }
};

/// The initial permutation transposes the block as a matrix of bits, in these steps. Each step is its own inverse, so
/// the final permutation takes them in the opposite order.
constexpr BitExchange kInitialPermutation[] = {
    {true, 4, 0x0f0f0f0f},  {true, 16, 0x0000ffff}, {false, 2, 0x33333333},
    {false, 8, 0x00ff00ff}, {true, 1, 0x55555555},
};

/// The steps spelt out at compile time, so that their masks become immediates.
template <bool Inverse>
void permuteInitially(u32& left, u32& right) {
    constexpr size_t kSteps = std::size(kInitialPermutation);
    const auto applyAll = [&]<size_t... Step>(std::index_sequence<Step...>) {
        (kInitialPermutation[Inverse ? kSteps - 1 - Step : Step].apply(left, right), ...);
    };
    applyAll(std::make_index_sequence<kSteps>());
}

class Des {
public:
    using Block = Halves;
    static constexpr size_t kBlockLength = kDesBlockLength;
    static constexpr size_t kLanes = 3;
    static constexpr u32 kModes = modeSet(CipherMode::Ecb, CipherMode::Cbc, CipherMode::Cfb, CipherMode::Ofb);
    static constexpr bool kIsSoundExact = true;

    static Block load(const u8* bytes) {
        u32 left = loadBig<u32>(bytes), right = loadBig<u32>(bytes + 4);
        permuteInitially<false>(left, right);
        return {std::rotl(left, 1), std::rotl(right, 1)};
    }

    static void store(u8* bytes, Block block) {
        u32 left = std::rotr(block.left, 1), right = std::rotr(block.right, 1);
        permuteInitially<true>(left, right);
        storeBig(bytes, left);
        storeBig(bytes + 4, right);
    }

    bool setKey(ByteView key) {
        const u64 value = loadBig<u64>(key.data());
        if (std::count(std::begin(kWeakKeys), std::end(kWeakKeys), value) != 0) return false;

        constexpr int kHalfBits = 28;
        constexpr u64 kHalf = (u64{1} << kHalfBits) - 1;
        const auto rotated = [](u64 half, int shift) { return (half << shift | half >> (kHalfBits - shift)) & kHalf; };
        const u64 chosen = permute(value, 64, kPc1);
        u64 c = chosen >> kHalfBits, d = chosen & kHalf;
        for (int i = 0; i < kRounds; ++i) {
            c = rotated(c, kKeyShifts[i]);
            d = rotated(d, kKeyShifts[i]);
            const u64 cd = c << kHalfBits | d;
            u64 subkey = 0;
            for (size_t n = 0; n < kSubkeyBits.size(); ++n) subkey |= kSubkeyBits[n][cd >> (4 * n) & 15];
            m_keys[i] = {static_cast<u32>(subkey), static_cast<u32>(subkey >> 32)};
        }
        return true;
    }

    /// Whether these are the subkeys of a key that setKey takes. Each subkey bit is one bit of the key, so the key is
    /// read back from where its bits land and scheduled again: no other bytes of this length pass, a SEED state no more
    /// than any.
    bool isSound(size_t) const {
        static const std::array<int, 64> places = keyBitPlaces();
        u64 value = 0;
        for (int bit = 0; bit < 64; ++bit) {
            const int place = places[bit];
            if (place >= 0 && (words()[place / 32] >> (place % 32) & 1) != 0) value |= u64{1} << bit;
        }
        u8 key[kDesKeyLength];
        storeBig(key, value);
        Des again;
        return again.setKey(ByteView(key, sizeof key)) && std::memcmp(again.m_keys, m_keys, sizeof m_keys) == 0;
    }

    void encrypt(auto&... blocks) const { crypt(0, 1, blocks...); }
    void decrypt(auto&... blocks) const { crypt(kRounds - 1, -1, blocks...); }

private:
    static constexpr int kRounds = 16;

    struct Subkey {
        u32 even, odd;
    };

    const u32* words() const { return &m_keys[0].even; }

    /// For each bit of a key, the first bit of the subkeys that carries it, as the index of a 32-bit word times 32
    /// plus the bit; -1 for a parity bit, which no subkey carries.
    static std::array<int, 64> keyBitPlaces() {
        std::array<int, 64> places{};
        for (int bit = 0; bit < 64; ++bit) {
            u8 key[kDesKeyLength];
            storeBig(key, u64{1} << bit);
            Des single;
            places[bit] = -1;
            if (!single.setKey(ByteView(key, sizeof key))) continue;
            for (int place = 0; place < 32 * 2 * kRounds && places[bit] < 0; ++place) {
                if ((single.words()[place / 32] >> (place % 32) & 1) != 0) places[bit] = place;
            }
        }
        return places;
    }

    static void round(u32& left, u32 right, const Subkey& key) {
        left = settled(left ^ kEvenBoxes(right ^ key.even)) ^ kOddBoxes(std::rotr(right, 4) ^ key.odd);
    }

    void crypt(int first, int step, auto&... blocks) const {
        for (int i = 0; i < kRounds; i += 2) {
            (round(blocks.left, blocks.right, m_keys[first + i * step]), ...);
            (round(blocks.right, blocks.left, m_keys[first + (i + 1) * step]), ...);
        }
        (std::swap(blocks.left, blocks.right), ...);
    }

    Subkey m_keys[kRounds];
};

class TripleDes {
public:
    using Block = Des::Block;
    static constexpr size_t kBlockLength = Des::kBlockLength;
    static constexpr size_t kLanes = Des::kLanes;
    static constexpr u32 kModes = modeSet(CipherMode::Ecb, CipherMode::Cbc, CipherMode::Cfb);
    static constexpr bool kIsSoundExact = true;
    static constexpr auto load = Des::load;
    static constexpr auto store = Des::store;

    bool setKey(ByteView key) {
        return m_k1.setKey(key) && m_k2.setKey(key.from(kDesKeyLength)) && m_k3.setKey(key.from(2 * kDesKeyLength));
    }

    bool isSound(size_t keyLength) const {
        return m_k1.isSound(keyLength) && m_k2.isSound(keyLength) && m_k3.isSound(keyLength);
    }

    void encrypt(auto&... blocks) const {
        m_k1.encrypt(blocks...);
        m_k2.decrypt(blocks...);
        m_k3.encrypt(blocks...);
    }

    void decrypt(auto&... blocks) const {
        m_k3.decrypt(blocks...);
        m_k2.encrypt(blocks...);
        m_k1.decrypt(blocks...);
    }

private:
    Des m_k1, m_k2, m_k3;
};

}  // namespace

constinit const CipherFamily kDesFamily = blockCipherFamily<Des, 128>();
constinit const CipherFamily kTripleDesFamily = blockCipherFamily<TripleDes, 384>();

}  // namespace Halyard
