/*
 * Compares the codec with the openssl command line tool, so that both directions are measured
 * against another implementation. Input goes to the tool through named files such as "in" and
 * "out", and its octets or exit status are held against the result here. Streamed messages and
 * acceptance of indefinite lengths cover reading; generated elements cover writing and long tag
 * numbers.
 */
#include <gmock/gmock.h>

#include "ASN1/ASN1Integer.h"
#include "ASN1/ASN1Object.h"
#include "ASN1/ASN1ObjectIdentifier.h"
#include "ASN1/ASN1OctetString.h"
#include "ASN1/ASN1Sequence.h"
#include "support/peers/OpenSsl.h"

namespace Halyard::test {
namespace {

TEST(CodecPeer, ReadsTheIndefiniteLengthsOfAStreamedMessage) {
    std::string content;
    // Puts no, one or two zero octets before each number. Pairs of zeros thus lie inside the data,
    // and a reader that searched for 0000 instead of stepping over elements would stop too early.
    for (int i = 0; i < 10'000; ++i) content += std::string(i % 3, '\0') + std::to_string(i);
    OpenSsl openssl;
    openssl.put("in", content);
    const ByteString message = openssl.bytes("cms -data_create -binary -stream -outform DER -in in");
    // Makes sure the tool did write an indefinite length; without it the rest would prove nothing.
    ASSERT_EQ(message[1], 0x80);

    ASN1Sequence contentInfo;
    ASSERT_EQ(contentInfo.fromASN1Object(message, Copy::No), 0);
    ASSERT_EQ(contentInfo.count(), 2);
    ASN1OctetString data;
    // The component is [0] around a constructed OCTET STRING; decoding joins its segments and
    // remembers the tag.
    ASSERT_EQ(data.fromASN1Object(contentInfo[1], Copy::No), 0);
    EXPECT_TRUE(data.getValue() == content);

    ASN1Sequence rebuilt;
    rebuilt.addComponent(contentInfo[0]);
    // Writes the joined data in primitive form under the same [0], so the result must equal what
    // the tool writes without streaming.
    rebuilt.addComponent(data.toASN1Object());
    EXPECT_TRUE(rebuilt.toASN1Object() == openssl.bytes("cms -data_create -binary -outform DER -in in"));
}

TEST(CodecPeer, TakesIndefiniteLengthsOnlyWhereOpenSslDoes) {
    OpenSsl openssl;
    for (const char* ber :
         {"3080 020101 0000", "2480 0401aa 0000", "a080 3080 0000 0000", "0280 020101 0000", "0480 0401aa 0000",
          "3080 0280 0000 0000", "3008 3080 0180 0000 0000", "a080 8080 0000 0000"}) {
        openssl.put("in", hex(ber));
        // A refusal is an expected outcome here, so the exit status is the answer and not a
        // failure of the test.
        const bool peerReads = openssl.tryRun("asn1parse -inform DER -in in").status == 0;
        // A SEQUENCE also walks its components; any other element is only measured.
        ASN1Sequence sequence;
        ASN1Object object;
        // In 3008 3080 0180 0000 0000 the outer length is definite, and only a walk into the
        // component meets the BOOLEAN of indefinite length.
        ASN1Value& reader = hex(ber)[0] == 0x30 ? static_cast<ASN1Value&>(sequence) : object;
        EXPECT_EQ(reader.fromASN1Object(hex(ber)) == 0, peerReads) << ber;
    }
}

TEST(CodecPeer, EncodesAsOpenSslDoes) {
    const OpenSsl openssl;
    const auto generated = [&](const std::string& description) {
        openssl.run("asn1parse -noout -out out -genstr " + description);
        return openssl.get("out");
    };
    ASN1Integer integer;
    // Of the two leading zeros one has to stay, because 80 has its top bit set: 02 03 008001.
    integer.setUnsignedValue(hex("0000 8001"));
    EXPECT_EQ(integer.toASN1Object(), generated("INTEGER:0x8001"));
    integer.setValue(-32769);
    // 1000 is 7 * 128 + 104, so the identifier is bf 87 68.
    integer.setExplicitTag(1000);
    EXPECT_EQ(integer.toASN1Object(), generated("EXPLICIT:1000,INTEGER:-32769"));

    ASN1ObjectIdentifier oid;
    // The first two arcs share one number, 2 * 40 + 4294967295 = 4294967375, which no longer fits
    // 32 bits.
    ASSERT_EQ(oid.setOID("2 4294967295 0 127 128 16384"), 0);
    oid.setImplicitTag(31);
    EXPECT_EQ(oid.toASN1Object(), generated("IMPLICIT:31,OID:2.4294967295.0.127.128.16384"));
}

TEST(CodecPeer, ReadsHighTagNumbersAsOpenSslWritesThem) {
    OpenSsl openssl;
    // The IMPLICIT SEQUENCE needs a configuration file. Its DER is read twice below, with and
    // without the flag, as the octets alone do not tell which tagging was meant.
    openssl.put("implicit", "asn1 = IMPLICIT:31,SEQUENCE:components\n[components]\nn = INTEGER:1\n");
    const struct {
        const char* generate;
        bool implicit;
        TagMode mode;
        int number;
        Tag type;
        const char* value;
    } cases[] = {
        {"-genconf implicit", true, TagMode::Implicit, 31, Tag::None, "020101"},
        {"-genconf implicit", false, TagMode::Explicit, 31, Tag::Integer, "01"},
        {"-genstr EXPLICIT:33A,INTEGER:1", false, TagMode::Explicit, 33, Tag::Integer, "01"},
        {"-genstr EXPLICIT:200P,INTEGER:1", true, TagMode::Implicit, 200, Tag::None, "020101"},
        {"-genstr IMPLICIT:200P,OCTETSTRING:ab", false, TagMode::Implicit, 200, Tag::None, "6162"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.generate);
        openssl.run(std::string("asn1parse -noout -out out ") + c.generate);
        const ByteString der = openssl.get("out");
        ASN1Object object;
        object.m_ucImplicit = c.implicit;
        ASSERT_EQ(object.fromASN1Object(der), 0);
        EXPECT_EQ(object.m_ucTaggedType, c.mode);
        EXPECT_EQ(object.m_nOptionTagNo, c.number);
        EXPECT_EQ(object.m_ucPrimitiveTag, c.type);
        EXPECT_EQ(object.getValue(), hex(c.value));
        EXPECT_EQ(ASN1Object::firstElement(ByteString::concat({der, hex("0000")})), der);
    }

    // OpenSSL writes no indefinite lengths, but it reads them, and finds the end where we do.
    const ByteString streamed = hex("bf8148 80 3080 020101 0000 0000");
    openssl.put("streamed", streamed);
    const std::string parsed = openssl.run("asn1parse -inform DER -in streamed");
    EXPECT_THAT(parsed, testing::HasSubstr("0:d=0  hl=4 l=inf  cons: cont [ 200 ]"));
    // The mark that ends the outer element is its last two octets, at offset 11 of 13, right where
    // firstElement has to stop.
    EXPECT_THAT(parsed, testing::HasSubstr(std::to_string(streamed.size() - 2) + ":d=1  hl=2 l=   0 prim: EOC"));
    EXPECT_EQ(ASN1Object::firstElement(ByteString::concat({streamed, hex("0500")})), streamed);
}

}  // namespace
}  // namespace Halyard::test
