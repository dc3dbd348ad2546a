/*
 * Feeds hand-written encodings to DerReader and compares what DerWriter produces with octets put
 * together by tlv. A failed read shows only in the reader's state, so the tests take the values
 * first and ask ok() or finished() afterwards. The writer is used contents first, with the
 * SEQUENCE put around them last.
 */
#include <gtest/gtest.h>

#include "CryptoCore/der/DerReader.h"
#include "CryptoCore/der/DerWriter.h"
#include "support/Der.h"
#include "support/PublicKeyEngine.h"

namespace Halyard::test {
namespace {

// The value is taken before anything is checked, so it counts only if both readers end finished:
// the inner one notices a second component, the outer one octets after the SEQUENCE.
std::optional<ZephBigNum> readWrappedInteger(ByteView ber) {
    DerReader outer(ber);
    DerReader in = outer.sequence();
    const ZephBigNum value = in.integer();
    return in.finished() && outer.finished() ? std::optional(value) : std::nullopt;
}

TEST(DerReader, ReadsEveryBerFormAndNoPartOfOne) {
    // All give 255: a short length, a length in one further octet, one in five octets with leading
    // zeros, an indefinite length closed by 0000, and tag 16 spelled 3F 10 around an INTEGER with
    // its constructed bit set.
    for (const char* form : {"30 04 02 02 00FF", "30 81 05 02 81 02 00FF", "30 85 0000000004 02 02 00FF",
                             "30 80 02 02 00FF 0000", "3F 10 04 22 02 00FF"}) {
        SCOPED_TRACE(form);
        EXPECT_EQ(readWrappedInteger(hex(form)), 0xFF);
        forEachTruncation(hex(form), [](ByteView part) { EXPECT_FALSE(readWrappedInteger(part)); });
    }
}

TEST(DerReader, RefusesMalformedElements) {
    for (const char* form : {
             "31 03 02 01 01",                     // not a SEQUENCE
             "30 03 04 01 01",                     // not an INTEGER
             "30 03 02 01 80",                     // negative
             "30 02 02 00",                        // no content octet
             "30 80 02 00 0000",                   // nor in a streamed SEQUENCE
             "30 04 02 02 007F",                   // a leading zero that is no sign (X.690, 8.3.2)
             "30 05 02 03 0000FF",                 // two of them
             "30 03 02 02 01 01",                  // longer than what holds it
             "30 05 02 01 01 05 00",               // a component too many
             "30 85 0100000003 02 01 01",          // the length is 3 modulo 2^32
             "30 89 010000000000000003 02 01 01",  // and modulo 2^64
             "3F 90808080 10 03 02 01 01",         // the tag number is 16 modulo 2^32
             "30 04 02 80 0000",                   // primitive, yet of indefinite length
         }) {
        EXPECT_FALSE(readWrappedInteger(hex(form))) << form;
    }
}

TEST(DerReader, RefusesValuesBeyondTheCapacity) {
    for (const size_t size : {800, 801}) {
        const std::vector<u8> value(size, 0xFF);
        const ByteString integer = tlv(0x02, {hex("00"), value}), bits = tlv(0x03, {hex("00"), value});
        // Cut into 799 + 1 octets or 800 + 1, so in the second case each segment would fit alone
        // and only the joined string is too long.
        const ByteString octets = tlv(0x24, {tlv(0x04, {ByteView(value).from(1)}), hex("04 01 FF")});
        DerReader integerIn(integer), bitsIn(bits), octetsIn(octets);
        integerIn.integer();
        bitsIn.bitString();
        octetsIn.octetString();
        for (const DerReader& in : {integerIn, bitsIn, octetsIn}) EXPECT_EQ(in.ok(), size == 800);
    }
}

TEST(DerReader, JoinsSegmentsAndClearsUnusedBits) {
    // The streamed string holds AA and a nested string made of an empty segment and BBCC. Five
    // unused bits turn the last FF into E0, and the final BIT STRING lacks even the octet that
    // counts them.
    const ByteString ber = hex("24 80 04 01 AA 24 06 04 00 04 02 BBCC 0000   03 03 05 FFFF   03 00");
    DerReader in(ber);
    EXPECT_EQ(in.octetString().view(), hex("AA BB CC"));
    EXPECT_EQ(in.bitString().view(), hex("FF E0"));
    EXPECT_TRUE(in.ok());
    in.bitString();
    EXPECT_FALSE(in.ok());
}

TEST(DerReader, LimitsNesting) {
    for (const auto wrap : {tlv, indefiniteTlv}) {
        ByteString nested = hex("04 01 AA");
        for (int depth = 1; depth <= 33; ++depth) {
            nested = wrap(0x24, {nested});
            DerReader in(nested);
            in.octetString();
            EXPECT_EQ(in.finished(), depth <= 32) << depth;
        }
    }
}

TEST(DerWriter, WritesShortestFormsOrNothing) {
    // 127 is the longest content with a one-octet length, while 128 needs 81 80. The contents
    // total 15 + 129 + 131 = 275 octets, hence the header 30 82 01 13.
    const std::vector<u8> long127(127, 1), long128(128, 2);
    const ByteString expected =
        tlv(0x30, {hex("02 01 00  02 01 7F  02 02 0080  03 03 00 A000"), tlv(0x04, {long127}), tlv(0x04, {long128})});
    // Every smaller buffer must report the shortage and stay all zero, with no half-written
    // element left in it.
    for (size_t room = 0; room <= expected.size(); ++room) {
        std::vector<u8> storage(room);
        OutputBuffer output(storage);
        DerWriter out(output);
        out.integer(0).integer(0x7F).integer(0x80).bitString(hex("A000")).octetString(long127).octetString(long128);
        const bool fits = room == expected.size();
        ASSERT_EQ(out.wrapInSequence().result(), fits ? ZCRV_OK : ZCRV_NOT_ENOUGH_BUFFER);
        ASSERT_EQ(ByteView(storage), fits ? expected : ByteString::zeros(room));
    }
}

}  // namespace
}  // namespace Halyard::test
