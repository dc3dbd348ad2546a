/*
 * Reads DER fixtures of a trust list and a driver list, compares their decoded fields with known
 * values, then feeds in altered records and compares the result codes. Decoded<T> holds the record
 * that was read, and nested records come out as DER to be decoded in turn. Getters report trouble
 * through status(), so a status check has to stay right behind the call it belongs to.
 */
#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/ctl/RCertificateTrustList.h"
#include "ASN1Pkix/ctl/RSignatureToken.h"
#include "ASN1Pkix/ctl/RSignatureValue.h"
#include "ASN1Pkix/ctl/RTrustedCertificate.h"
#include "support/Decoding.h"
#include "support/Files.h"

namespace Halyard::test {
namespace {

/// The fixture with its required fields only.
ByteString shortestList(ByteView sequenceNumber) {
    // Children 0, 2 and 3 are left out, and so is whatever follows child 6. An empty
    // sequenceNumber adds no bytes, which leaves four fields instead of five.
    const std::vector<ByteString> fields = derChildren(fixture("records/trust-list.der"));
    return tlv(0x30, {fields[1], sequenceNumber, fields[4], fields[5], fields[6]});
}

TEST(TrustList, ReadsEveryField) {
    Decoded<RCertificateTrustList> list(fixture("records/trust-list.der"));
    EXPECT_EQ(list.m_ucBitMask, 0x0Eu);
    EXPECT_EQ(list.m_subjectUsage.getOid(0).text(), "1 2 410 200004 8 1 1 1");
    EXPECT_TRUE(list.m_subjectUsage.getOid(1).empty());
    // Set by the call for index 1, which lies past the only OID.
    EXPECT_EQ(list.m_subjectUsage.status(), 1);
    EXPECT_EQ(list.m_listIdentifier.getValue().text(), "roots");
    EXPECT_EQ(list.getSequenceNumber(), hex("c8"));
    EXPECT_EQ(list.m_thisUpdate.m_time, 1'609'459'200);
    EXPECT_EQ(list.m_NextUpdate.m_time, 2'524'608'000);
    EXPECT_EQ(list.m_extensions.count(), 1);

    EXPECT_EQ(Decoded<RTrustedCertificate>(list.m_trustedSubjects[0]).m_ucBitMask, 0u);
    const Decoded<RTrustedCertificate> described(list.m_trustedSubjects[1]);
    EXPECT_EQ(described.m_trustedCertificateHash.getValue().text(), "second");
    EXPECT_EQ(described.m_ucBitMask, RTrustedCertificate::kHasAttributes);
}

TEST(TrustList, NeedsFiveFieldsAndAPositiveNumber) {
    // The sign decides: 01 is accepted, 80 is -128 and gives 1, and zero gives 2.
    for (const auto& [number, status] : {std::pair{"020101", 0}, {"020180", 1}, {"020100", 2}}) {
        Decoded<RCertificateTrustList> list(shortestList(hex(number)));
        EXPECT_EQ(list.m_ucBitMask, 0u);
        EXPECT_EQ(list.m_version.getIntValue(), 1);
        list.getSequenceNumber();
        EXPECT_EQ(list.status(), status);
    }
    // One expected code for each of the five fields, in field order.
    expectWrongTypeSteps<RCertificateTrustList>(shortestList(derInteger(1)), {7, 12, 14, 16, 19});
    expectRefusals<RCertificateTrustList>({{shortestList({}), 2}});
}

TEST(DriverList, ReadsItsTokens) {
    const ByteString der = fixture("records/driver-list.der");
    Decoded<RSignatureValue> list(der);
    EXPECT_EQ(list.m_signerAndSerialNumber.m_serialNumber.getMagnitude(), hex("07"));
    EXPECT_EQ(list.m_signature.getValue().text(), "signature");
    Decoded<RSignatureToken> token(list.getSignatureToken(0));
    EXPECT_EQ(token.m_driverName.getValue().text(), "token.dll");
    EXPECT_EQ(token.m_hashID.getAlgorithm().text(), oid::kSha256);
    EXPECT_EQ(token.m_hashValue.getValue().text(), "hash");
    EXPECT_TRUE(list.getSignatureToken(1).empty());
    EXPECT_EQ(list.status(), 1);

    expectWrongTypeSteps<RSignatureValue>(der, {5, 8, 11, 14});
    // The path {0, 0} leads to the first token of the list that is the record's first child.
    expectWrongTypeSteps<RSignatureToken>(derAt(der, {0, 0}), {5, 8, 11});
}

}  // namespace
}  // namespace Halyard::test
