/*
 * Exercises the small records that names are made of: an attribute with its value, an X.520
 * string, and an issuer with a serial number. The tests follow the objects through refused
 * setters, repeated decoding and encoding, since what an object holds after a failure is part of
 * the behaviour.
 */
#include <gmock/gmock.h>

#include "ASN1Pkix/name/RIssuerAndSerialNumber.h"
#include "ASN1Pkix/name/RX520name.h"
#include "support/Bytes.h"
#include "support/ErrorChain.h"

namespace Halyard::test {
namespace {

TEST(RAttributeTypeAndValue, HoldsAValueOfAnyType) {
    RAttributeTypeAndValue attribute;
    const ByteString der = hex("3009 0603550406 a7020500");
    ASSERT_EQ(attribute.fromASN1Object(der), 0);
    EXPECT_EQ(attribute.getType().text(), "2 5 4 6");
    // The value is kept as its whole encoding, tag included, so even a context tag survives the
    // round trip.
    EXPECT_EQ(attribute.m_value, hex("a7020500"));
    // One arc is not an OID. The type decoded before stays, as the next line shows.
    EXPECT_EQ(attribute.setType("2"), 1);
    EXPECT_EQ(attribute.toASN1Object(), der);

    EXPECT_EQ(attribute.fromASN1Object(hex("3009 0603550406 0500 0500")), 2);
    EXPECT_EQ(attribute.fromASN1Object(hex("3005 020101 0500")), 5);
    EXPECT_EQ(errorChain(attribute),
              "RAttributeTypeAndValue::fromASN1Object-asnSeq(5),First component is not ASN1_TAG_OID.");
}

TEST(RX520name, EncodesOnlyOnceItHasAValue) {
    RX520name name;
    EXPECT_EQ(name.setUTF8String(hex("410042")), 1);
    EXPECT_TRUE(name.toASN1Object().empty());
    EXPECT_EQ(errorChain(name), "RX520name::toASN1Object-m_ucBitMask(1),Any component is not chosen.");
    // Input is little-endian UTF-16: 4100 is "A" and 00ac is U+AC00, which becomes eab080. The
    // three octets above end in half a unit and were refused.
    ASSERT_EQ(name.setUTF8String(hex("4100 00ac")), 0);
    EXPECT_EQ(name.toASN1Object(), hex("0c04 41eab080"));
}

TEST(RIssuerAndSerialNumber, WritesNullForAMissingIssuer) {
    RIssuerAndSerialNumber id;
    id.m_serialNumber.setValue(1);
    EXPECT_EQ(id.toASN1Object(), hex("3005 0500 020101"));
    RRDNSequence issuer;
    // An empty name that was set is written as 3000, unlike a name that was never set.
    ASSERT_EQ(id.setIssuer(issuer), 0);
    EXPECT_EQ(id.toASN1Object(), hex("3005 3000 020101"));
}

TEST(RIssuerAndSerialNumber, DecodesANameOrNullAndThenANumber) {
    const struct {
        const char* der;
        int result;
        bool hasIssuer;
    } cases[] = {
        {"3005 3000 020101", 0, true},    {"3005 0500 020101", 0, false}, {"3008 0500 020101 020102", 8, false},
        {"3006 300131 020101", 3, false}, {"3003 020101", 4, false},      {"3000", 4, false},
        {"3002 0500", 7, false},          {"3004 3000 0400", 7, true},
    };
    // One object serves all cases, so each decode has to reset the issuer bit. In the last case
    // the name was read before the number failed, and the bit stays set.
    RIssuerAndSerialNumber id;
    for (const auto& c : cases) {
        EXPECT_EQ(id.fromASN1Object(hex(c.der)), c.result) << c.der;
        EXPECT_EQ(id.has(RIssuerAndSerialNumber::kHasIssuer), c.hasIssuer) << c.der;
    }
}

}  // namespace
}  // namespace Halyard::test
