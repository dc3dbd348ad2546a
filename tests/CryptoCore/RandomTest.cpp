/*
 * Tests the three generators and zephRandomBits by properties that random output must have, since
 * there are no fixed values to compare with. Bits are gathered over many draws, words from several
 * threads are searched for repeats, and shaped numbers are checked at their top and bottom bits.
 */
#include "CryptoCore/random/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <thread>

namespace Halyard::test {
namespace {

constexpr auto kGenerators = {zephPoolRandom, zephFipsRandom, zephDesRandom};

TEST(Random, SetsEveryBitAskedForAndNoOther) {
    for (const auto generate : kGenerators) {
        for (const size_t length : {0, 1, 8, 9, 20, 25, 32, 33, 1100}) {
            std::vector<u8> ones(length + 1), zeros(length + 1);
            for (int draw = 0; draw < 50; ++draw) {
                std::vector<u8> bytes(length + 1);
                ASSERT_TRUE(generate({bytes.data(), length}));
                // Collects the bits seen as one and those seen as zero. After 50 draws each
                // requested bit should be in both sets; a fair bit misses one of them with a
                // chance of 2 to the power of -49. The extra byte at the end starts as zero and
                // must stay so.
                for (size_t i = 0; i <= length; ++i) ones[i] |= bytes[i], zeros[i] |= ~bytes[i];
            }
            EXPECT_EQ(ones.back(), 0);
            for (size_t i = 0; i < length; ++i) ASSERT_EQ(ones[i] & zeros[i], 0xFF) << length << ' ' << i;
        }
    }
}

TEST(Random, NeverRepeatsItselfAcrossThreads) {
    for (const auto generate : kGenerators) {
        std::array<std::array<u64, 4000>, 4> drawn{};
        {
            // The threads join when this vector goes out of scope, so the words are complete
            // before they are collected below.
            std::vector<std::jthread> threads;
            for (auto& words : drawn) {
                threads.emplace_back([&] {
                    for (size_t at = 0; at < words.size(); at += 20) {
                        EXPECT_TRUE(generate({reinterpret_cast<u8*>(&words[at]), 20 * sizeof(u64)}));
                    }
                });
            }
        }
        std::set<u64> distinct;
        for (const auto& words : drawn) distinct.insert(words.begin(), words.end());
        EXPECT_EQ(distinct.size(), drawn.size() * drawn[0].size());
    }
}

TEST(Random, ShapesNumbers) {
    for (int draw = 0; draw < 50; ++draw) {
        u8 number[21];
        ASSERT_TRUE(zephRandomBits(number, 160, {.twoTopBits = true, .odd = true}));
        EXPECT_TRUE(number[0] >= 0xC0 && number[19] % 2 == 1);
        ASSERT_TRUE(zephRandomBits(number, 161, {.twoTopBits = true}));
        // 161 bits take 21 bytes with a single bit in the first, so the second of the two top bits
        // is the highest of number[1].
        EXPECT_TRUE(number[0] == 1 && number[1] >= 0x80);
        ASSERT_TRUE(zephRandomBits(number, 13));
        // 13 bits leave five in the first byte. A quotient of 1 shows that the highest of them is
        // set, even without options, and that nothing stands above it.
        EXPECT_EQ(number[0] >> 4, 1);
    }
}

}  // namespace
}  // namespace Halyard::test
