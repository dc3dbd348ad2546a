#include <gtest/gtest.h>

#include "ASN1/ASN1Integer.h"
#include "ASN1/ASN1ObjectIdentifier.h"
#include "ASN1/ASN1OctetString.h"
#include "ASN1/ASN1Sequence.h"
#include "support/peers/OpenSsl.h"

namespace Halyard::test {
namespace {

TEST(CodecPeer, ReadsTheIndefiniteLengthsOfAStreamedMessage) {
    std::string content;
    for (int i = 0; i < 10'000; ++i) content += std::string(i % 3, '\0') + std::to_string(i);
    OpenSsl openssl;
    openssl.put("in", content);
    const ByteString message = openssl.bytes("cms -data_create -binary -stream -outform DER -in in");
    ASSERT_EQ(message[1], 0x80);

    ASN1Sequence contentInfo;
    ASSERT_EQ(contentInfo.fromASN1Object(message, Copy::No), 0);
    ASSERT_EQ(contentInfo.count(), 2);
    ASN1OctetString data;
    ASSERT_EQ(data.fromASN1Object(contentInfo[1], Copy::No), 0);
    EXPECT_TRUE(data.getValue() == content);

    ASN1Sequence rebuilt;
    rebuilt.addComponent(contentInfo[0]);
    rebuilt.addComponent(data.toASN1Object());
    EXPECT_TRUE(rebuilt.toASN1Object() == openssl.bytes("cms -data_create -binary -outform DER -in in"));
}

TEST(CodecPeer, EncodesAsOpenSslDoes) {
    const OpenSsl openssl;
    const auto generated = [&](const std::string& description) {
        openssl.run("asn1parse -noout -out out -genstr " + description);
        return openssl.get("out");
    };
    ASN1Integer integer;
    integer.setUnsignedValue(hex("0000 8001"));
    EXPECT_EQ(integer.toASN1Object(), generated("INTEGER:0x8001"));
    integer.setValue(-32769);
    integer.setExplicitTag(1000);
    EXPECT_EQ(integer.toASN1Object(), generated("EXPLICIT:1000,INTEGER:-32769"));

    ASN1ObjectIdentifier oid;
    ASSERT_EQ(oid.setOID("2 4294967295 0 127 128 16384"), 0);
    oid.setImplicitTag(31);
    EXPECT_EQ(oid.toASN1Object(), generated("IMPLICIT:31,OID:2.4294967295.0.127.128.16384"));
}

}  // namespace
}  // namespace Halyard::test
