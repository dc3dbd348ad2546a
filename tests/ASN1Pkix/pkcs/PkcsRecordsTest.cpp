/*
 * Fixes the statuses, defaults and empty forms of the PKCS#12, PBKDF2 and encrypted key records on
 * small hand-built inputs. The shared constants are minimal valid components, reused wherever a
 * field accepts their type.
 */
#include "ASN1Pkix/pkcs/RCRLBag.h"
#include "ASN1Pkix/pkcs/RCertBag.h"
#include "ASN1Pkix/pkcs/REncryptedPrivateKeyInfo.h"
#include "ASN1Pkix/pkcs/RPBKDF2_params.h"
#include "ASN1Pkix/pkcs/RPFX.h"
#include "ASN1Pkix/pkcs/RSafeBag.h"
#include "support/Decoding.h"
#include "support/TestPki.h"

namespace Halyard::test {
namespace {

const ByteString kOid = derOid("1.2.3");
const ByteString kAlgorithm = tlv(0x30, {kOid});
const ByteString kOctets = hex("0401aa");
// A digest and a salt, both `aa`, with the iteration count left out.
const ByteString kMacData = tlv(0x30, {tlv(0x30, {kAlgorithm, kOctets}), kOctets});

TEST(PkcsRecords, EachFieldFailsAtItsOwnStep) {
    // An OID and an explicit [0] value is the shape of all three bags, so one input serves them.
    const ByteString bag = tlv(0x30, {kOid, tlv(0xA0, {kOctets})});
    expectWrongTypeSteps<RSafeBag>(bag, {5, 9});
    expectWrongTypeSteps<RCertBag>(bag, {5, 8});
    expectWrongTypeSteps<RCRLBag>(bag, {5, 8});
    expectWrongTypeSteps<RMacData>(kMacData, {5, 8});
    expectWrongTypeSteps<RPBKDF2_params>(tlv(0x30, {kOctets, derInteger(1)}), {7, 10});
    // A lone version falls short of the minimum; in the second case the third component has the
    // SEQUENCE tag of a MAC but not its contents, so it passes the type check and fails inside.
    expectRefusals<RPFX>({{tlv(0x30, {derInteger(3)}), 2, "At least 2 components are requried."},
                          {tlv(0x30, {derInteger(3), kAlgorithm, kAlgorithm}), 10}});
    EXPECT_EQ(REncryptedPrivateKeyInfo(TestPki::bob().key).status(), 2);
}

// The default is visible in the field but must not be written, or the output would grow by an
// INTEGER.
TEST(PkcsRecords, AMacIsIteratedOnceByDefault) {
    Decoded<RMacData> mac(kMacData);
    EXPECT_EQ(mac.m_iterations.getIntValue(), 1);
    EXPECT_EQ(mac.toASN1Object(), kMacData);
}

TEST(PkcsRecords, ABagValueLeavesItsEndOfContentsBehind) {
    // An indefinite length ends in two zero octets; the value must be `04 01 aa` without them.
    EXPECT_EQ(Decoded<RSafeBag>(tlv(0x30, {kOid, indefiniteTlv(0xA0, {kOctets})})).m_bagValue, kOctets);
}

// An unset certificate bag encodes to nothing and reports status 1, while a CRL bag with only its
// type writes an empty [0].
TEST(PkcsRecords, OnlyACrlBagMayBeEmpty) {
    RCertBag certificate;
    EXPECT_TRUE(certificate.toASN1Object().empty());
    EXPECT_EQ(certificate.status(), 1);

    RCRLBag crl;
    crl.setCrlId();
    EXPECT_EQ(crl.toASN1Object(), tlv(0x30, {derOid("1.2.840.113549.1.9.23.1"), hex("a000")}));
}

}  // namespace
}  // namespace Halyard::test
