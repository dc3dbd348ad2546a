/*
 * Checks that CMP records decode DER, encode it again unchanged and stop at a known step when they
 * refuse it. The two round-trip tests fill the optional fields of a record, compare its presence
 * bits and expect the same octets back. The refusal test feeds short malformed encodings and
 * compares the number of the step that failed, sometimes with part of the message. Renumbering the
 * steps of a decoder therefore means changing the tables here.
 */
#include "ASN1Pkix/cmp/RCertRepMessage.h"
#include "ASN1Pkix/cmp/RCertRequest.h"
#include "ASN1Pkix/cmp/RCertResponse.h"
#include "ASN1Pkix/cmp/RErrorMsgContent.h"
#include "ASN1Pkix/cmp/RPBMParameter.h"
#include "ASN1Pkix/cmp/RPKIMessage.h"
#include "ASN1Pkix/cmp/RRevRepContent.h"
#include "support/Decoding.h"
#include "support/TestPki.h"

namespace Halyard::test {
namespace {

TEST(PKIMessage, EncodesEveryHeaderFieldBackAsItCame) {
    const ByteString algorithm = tlv(0x30, {derOid("1.2.3")});
    // After the three mandatory fields, the context tags 0 to 8 appear once each, which sets nine
    // presence bits: 0x1FF.
    const ByteString header =
        tlv(0x30, {hex("020102 810120 A4023000"), tlv(0xA0, {tlv(0x18, {"20240229120000.5Z"})}), tlv(0xA1, {algorithm}),
                   hex("A203040102 830103 A403040104 A503040105 A603040106 A70530030C0141"),
                   tlv(0xA8, {tlv(0x30, {algorithm})})});
    const ByteString der = tlv(0x30, {header, hex("B3020500 A004030200FF A10430023000")});
    Decoded<RPKIMessage> message(der);
    EXPECT_EQ(message.m_header.m_ucBitMask, 0x1FFu);
    EXPECT_EQ(message.m_ucBitMask, 3u);
    EXPECT_EQ(message.toASN1Object(), der);
}

TEST(CertRequest, EncodesEveryTemplateFieldBackAsItCame) {
    const ByteString certificate = TestPki::alice().certificate;
    const ByteString name = derAt(certificate, {0, 5});
    const ByteString fields =
        tlv(0x30, {hex("800102 8102FF01"), tlv(0xA2, {derOid("1.2.3")}), tlv(0xA3, {name}),
                   tlv(0xA4, {tlv(0xA1, {tlv(0x17, {"300101000000Z"})})}), tlv(0xA5, {name}),
                   tlv(0xA6, {derContents(TestPki::alice().publicKey())}), hex("87020001 88020002"),
                   tlv(0xA9, {derContents(derAt(certificate, {0, 7, 0}))})});
    const ByteString der = tlv(0x30, {derInteger(1), fields, hex("3000")});
    Decoded<RCertRequest> request(der);
    EXPECT_EQ(request.m_certTemplate.m_ucBitMask, 0x3FFu);
    EXPECT_EQ(request.toASN1Object(), der);
    // One step is listed for each of the three elements in the outer SEQUENCE, in order.
    expectWrongTypeSteps<RCertRequest>(der, {5, 8, 11});
}

TEST(CmpRecords, RefuseAtTheirSteps) {
    // `BF817F` is a long-form tag whose number is 1 * 128 + 127 = 255. Like 24 in `B8`, it passes
    // the check for an explicit tag at step 2 and is refused by its number at step 3.
    expectRefusals<RPKIBody>(
        {{hex("830100"), 2, "not EXPLICIT"}, {hex("3000"), 2}, {hex("B8020500"), 3}, {hex("BF817F020500"), 3}});
    expectRefusals<RPKIMessage>({{hex("30023000"), 2}, {hex("3007 020101 B3020500"), 5}});
    expectRefusals<RPKIHeader>({{hex("3006 020101 810120"), 2}, {hex("300A 020101 A3023000 810120"), 7}});
    expectWrongTypeSteps<RPBMParameter>(hex("300F 0400 300306012A 020102 300306012A"), {5, 8, 11, 14});
    expectRefusals<ROptionalValidity>({{hex("3000"), 2}});
    expectRefusals<RErrorMsgContent>({{hex("3000"), 2, "nCount"}});
    expectRefusals<RCertRepMessage>({{hex("3000"), 4}});
    expectWrongTypeSteps<RCertResponse>(hex("3008 020100 3003020100"), {5, 8});
    expectRefusals<RCertOrEncCert>({{hex("800100"), 2},
                                    {hex("A0023000"), 3},
                                    {hex("A0043000 0500"), 3, "exactly one element"},
                                    {hex("A2023000"), 5, "Unknown TAG type."}});
    expectRefusals<RRevRepContent>({{hex("3003020100"), 5}});
}

}  // namespace
}  // namespace Halyard::test
