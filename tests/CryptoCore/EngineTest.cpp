/*
 * Checks the engine's result codes for digests, MACs and random bytes, and the texts that go with
 * them. A code is a three-digit cause, with the stage in front of it when there is one. The
 * argument tests spoil one thing per call and expect the code for just that; the MAC test verifies
 * known values and then altered copies of them.
 */
#include "CryptoCore/Engine.h"

#include <gtest/gtest.h>

#include "support/Bytes.h"

namespace Halyard::test {
namespace {

using enum AlgorithmId;

TEST(Engine, PutsResultsIntoWords) {
    // A code below 1000 has no stage, and its text keeps the space that would follow one. 1105
    // splits into stage 1 and cause 105, 12108 into 12 and 108; an unknown cause such as 117 gives
    // an empty text.
    EXPECT_EQ(zephResultText(0), " Successfully completed.(0)");
    EXPECT_EQ(zephResultText(107), " Invalid key value.(107)");
    EXPECT_EQ(zephResultText(1105), "Init stage; Invalid algorithm identifier.(1105)");
    EXPECT_EQ(zephResultText(12108), "Update stage; Invalid input or output data pointer(12108)");
    EXPECT_EQ(zephResultText(3116), "Final stage; Verification of signature or MAC failed.(3116)");
    EXPECT_EQ(zephResultText(3117), "");
}

TEST(Engine, RefusesBadArgumentsOfDigestsAndMacs) {
    // Nineteen bytes hold an Md5 result of 16 but are one short of the 20 of Sha1, so the same
    // buffer serves both outcomes.
    u8 room[19];
    OutputBuffer output(room);
    // The largest size_t reads as -1 when taken as signed, and must be refused before data is
    // touched.
    const ByteView negativeLength(room, static_cast<size_t>(-1));
    const ByteView missing(nullptr, 8);

    EXPECT_EQ(ZCRV_DigestData(KcdsaGivenDomain, output, "abc"), 1105);
    EXPECT_EQ(ZCRV_DigestData(Md5, output, negativeLength), 2101);
    EXPECT_EQ(ZCRV_DigestData(Md5, output, missing), 2108);
    EXPECT_EQ(ZCRV_DigestData(Sha1, output, "abc"), 3103);

    EXPECT_EQ(ZCRV_GenerateMAC("key", Md5, output, "abc"), 1105);
    EXPECT_EQ(ZCRV_GenerateMAC(missing, HmacMd5, output, "abc"), 1106);
    EXPECT_EQ(ZCRV_GenerateMAC("7 bytes", DesMac, output, "abc"), 1107);
    EXPECT_EQ(ZCRV_GenerateMAC(hex("0101010101010101"), DesMac, output, "abc"), 1110);
    EXPECT_EQ(ZCRV_GenerateMAC("key", HmacMd5, output, negativeLength), 2101);
    EXPECT_EQ(ZCRV_GenerateMAC("key", HmacSha1, output, "abc"), 3103);

    EXPECT_EQ(ZCRV_GenerateRandom(Sha1, room), ZCRV_INVALID_ALGORITHM);
}

TEST(Engine, AcceptsOnlyTheExactMac) {
    const struct {
        AlgorithmId id;
        ByteString key;
        const char *data, *mac;
    } cases[] = {
        {HmacMd5, {}, "", "74e6f7298a9c2d168935f58c001bad88"},
        {HmacSha1, {}, "", "fbdb1d1b18aa6c08324b7d64b71fb76370690e1d"},
        {HmacSha256, {}, "", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
        {DesMac, hex("0123456789abcdef"), "7654321 Now is the time for ", "f1d30f6849312ca4"},  // FIPS 113
        {DesMac, hex("0123456789abcdef"), "", "0000000000000000"},
    };
    for (const auto& c : cases) {
        ByteString mac = hex(c.mac);
        EXPECT_EQ(ZCRV_VerifyMAC(c.key, c.id, mac, c.data), 0);
        // A MAC that is one byte short has a code of its own, while one byte too many counts as a
        // mismatch, just like a single flipped bit.
        EXPECT_EQ(ZCRV_VerifyMAC(c.key, c.id, mac.view().first(mac.size() - 1), c.data), 3101);
        EXPECT_EQ(ZCRV_VerifyMAC(c.key, c.id, ByteString::concat({mac, "x"}), c.data), 3116);
        mac[mac.size() - 1] ^= 1;
        EXPECT_EQ(ZCRV_VerifyMAC(c.key, c.id, mac, c.data), 3116);
    }
}

}  // namespace
}  // namespace Halyard::test
