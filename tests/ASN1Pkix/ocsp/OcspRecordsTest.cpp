/*
 * Feeds hand-built DER to the OCSP records, to fix which inputs are refused, with which status,
 * and which come back octet for octet. Small constants supply the components that the tests
 * assemble into larger structures, so a case differs from a good record in one place. The statuses
 * are part of what is tested: inserting or reordering a decoding step changes them.
 */
#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/ocsp/RAcceptableResponses.h"
#include "ASN1Pkix/ocsp/RBasicOCSPResponse.h"
#include "ASN1Pkix/ocsp/RSingleResponse.h"
#include "ASN1Pkix/ocsp/RTBSRequest.h"
#include "support/Decoding.h"

namespace Halyard::test {
namespace {

const ByteString kAlgorithm = tlv(0x30, {derOid("1.2.3")});
const ByteString kTime = tlv(0x18, {"20210101000000Z"});
// An explicit [0] around INTEGER 0, which is the default version written out.
const ByteString kVersion = hex("a003 020100");
// The responder ID in its [2] form, holding a one-octet key hash.
const ByteString kByKey = hex("a203 0401aa");
const ByteString kEmpty = hex("3000");

// Each list has one expected status per component, in the order of the components: the four parts
// of a certificate ID give 5, 8, 11 and 14.
TEST(OcspRecords, EachFieldFailsAtItsOwnStep) {
    const ByteString certId = tlv(0x30, {kAlgorithm, hex("0401aa 0401bb 020101")});
    const ByteString data = tlv(0x30, {kByKey, kTime, kEmpty});
    expectWrongTypeSteps<ROCSPCertID>(certId, {5, 8, 11, 14});
    expectWrongTypeSteps<RSingleResponse>(tlv(0x30, {certId, hex("8000"), kTime}), {5, 7, 10});
    expectWrongTypeSteps<RResponseData>(data, {6, 9, 12});
    expectWrongTypeSteps<RBasicOCSPResponse>(tlv(0x30, {data, kAlgorithm, hex("030100")}), {5, 8, 11});
    // With a version but no responses there are three components, and the refusal comes at 6, the
    // status of a bad responder ID above. The month 13 in the second case has the right tag, so it
    // stops at 8 and not at the 9 of a wrong type.
    expectRefusals<RResponseData>({{tlv(0x30, {kVersion, kByKey, kTime}), 6, "Unknown component is chosen."},
                                   {tlv(0x30, {kByKey, tlv(0x18, {"20211301000000Z"}), kEmpty}), 8}});
    // Tag [3] is none of the choices, while an empty [1] is recognised as revoked and then fails
    // on its missing contents.
    expectRefusals<RCertStatus>({{hex("8300"), 3, "CHOICE error."}, {hex("a100"), 2}});
    expectRefusals<RTBSRequest>({{tlv(0x30, {kVersion}), 11}});
}

// The module is one of EXPLICIT tags (RFC 6960, 4.2.1): each wrapper holds exactly one element, so that a second one,
// such as a later nextUpdate or an unknown critical extension, is not passed over.
TEST(OcspRecords, AnExplicitTagHoldsOneElement) {
    const ByteString certId = tlv(0x30, {kAlgorithm, hex("0401aa 0401bb 020101")});
    // One extension marked critical, with an empty value.
    const ByteString extensions = tlv(0x30, {tlv(0x30, {derOid("1.2.3.4"), hex("0101ff 0400")})});
    // Builds a response that is good up to its last component, so only that one decides the
    // result.
    const auto single = [&](ByteView last) { return tlv(0x30, {certId, hex("8000"), kTime, last}); };
    for (const ByteString& der : {single(tlv(0xA0, {kTime})), single(tlv(0xA1, {extensions}))}) {
        RSingleResponse record;
        EXPECT_EQ(record.fromASN1Object(der), 0) << toHex(der).c_str();
    }
    // The doubled times and extension lists would each decode if just the first element were read.
    // In the last case a foreign tag [5] stands between the wrapper and the list.
    expectRefusals<RSingleResponse>({{single(tlv(0xA0, {kTime, kTime})), 12},
                                     {single(tlv(0xA1, {extensions, extensions})), 14},
                                     {single(tlv(0xA1, {tlv(0xA5, {extensions})})), 14}});
    expectRefusals<RResponseData>({{tlv(0x30, {tlv(0xA0, {hex("020100 020100")}), kByKey, kTime, kEmpty}), 4}});
}

// RFC 6960, 4.2.1: good is `80 00`, unknown `82 00` and revoked a constructed [1]. What else carries tag 0 or 2 is no
// answer at all, least of all good.
TEST(OcspRecords, ACertStatusIsOneOfItsThreeShapes) {
    // Tag [1] is implicit, so below it replaces the SEQUENCE header and takes only the contents.
    const ByteString revokedInfo = tlv(0x30, {tlv(0x18, {"20210101000000Z"})});
    // `80 81 00` is accepted as good too: its length is still zero, only written in the long form.
    const std::pair<ByteString, unsigned> accepted[] = {
        {hex("8000"), RCertStatus::kGood},
        {hex("808100"), RCertStatus::kGood},
        {hex("8200"), RCertStatus::kUnknown},
        {tlv(0xA1, {derContents(revokedInfo)}), RCertStatus::kRevoked},
    };
    for (const auto& [der, choice] : accepted) {
        EXPECT_EQ(Decoded<RCertStatus>(der).m_ucBitMask, choice) << toHex(der).c_str();
    }
    // In order: constructed [0] with contents, [0] with one octet, constructed empty [0], tag 0 of
    // the application and private classes, [2] with contents, constructed [2], primitive [1], and
    // tag 0 in the multi-octet form.
    expectRefusals<RCertStatus>({
        {tlv(0xA0, {derContents(revokedInfo)}), 3, "CHOICE error."},
        {hex("800100"), 3},
        {hex("a000"), 3},
        {hex("4000"), 3},
        {hex("c000"), 3},
        {hex("820100"), 3},
        {hex("a200"), 3},
        {tlv(0x81, {derContents(revokedInfo)}), 3},
        {hex("9f0000"), 3},
    });
}

// DER leaves a default version out, but dropping one that was received would change the signed
// octets.
TEST(OcspRecords, AVersionThatWasSentIsWrittenBack) {
    const ByteString response = tlv(0x30, {kVersion, kByKey, kTime, kEmpty});
    EXPECT_EQ(Decoded<RResponseData>(response).toASN1Object(), response);
    // The requestor name is an explicit [1] around a DNS name, tag [2].
    const ByteString request = tlv(0x30, {kVersion, tlv(0xA1, {tlv(0x82, {"a.kr"})}), kEmpty});
    EXPECT_EQ(Decoded<RTBSRequest>(request).toASN1Object(), request);
}

TEST(OcspRecords, AcceptableResponsesAreOids) {
    RAcceptableResponses types;
    // An object identifier needs at least two arcs. The refused entry must leave no trace in the
    // list encoded below.
    EXPECT_EQ(types.add("1"), 1);
    EXPECT_EQ(types.add(oid::kOcspBasic), 0);
    EXPECT_EQ(types.toASN1Object(), tlv(0x30, {derOid("1.3.6.1.5.5.7.48.1.1")}));
}

}  // namespace
}  // namespace Halyard::test
