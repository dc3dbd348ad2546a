/*
 * Checks how the time stamp request and token info treat defaults, implicit tags and odd serials,
 * using hand-built DER. The tstInfo helper supplies the five required fields and lets a case vary
 * the serial and what follows the time.
 */
#include "ASN1Pkix/tsp/RTSTInfo.h"
#include "ASN1Pkix/tsp/RTimeStampReq.h"
#include "support/Decoding.h"

namespace Halyard::test {
namespace {

const ByteString kImprint = tlv(0x30, {tlv(0x30, {derOid("1.2.3")}), hex("0401aa")});
const ByteString kExtension = tlv(0x30, {derOid("1.2.4"), hex("0400")});

// Both arguments are inserted as finished DER, so an empty serial drops the field and an empty
// rest adds none.
ByteString tstInfo(ByteView serial, ByteView rest = {}) {
    return tlv(0x30, {derInteger(1), derOid("1.2.3"), kImprint, serial, tlv(0x18, {"20210101000000.25Z"}), rest});
}

TEST(TspRecords, ARequestLeavesOutTheDefaultAndTagsItsExtensions) {
    RExtensions extensions;
    extensions.add(kExtension);
    RTimeStampReq request;
    request.setVersion(1);
    ASSERT_EQ(request.m_messageImprint.fromASN1Object(kImprint), 0);
    request.setCertReq(false);
    request.setExtensions(extensions);
    // The false certReq is the default and disappears, and tag [0] replaces the SEQUENCE header of
    // the extension list.
    EXPECT_EQ(request.toASN1Object(), tlv(0x30, {derInteger(1), kImprint, tlv(0xA0, {kExtension})}));
}

TEST(TspRecords, TokenInfoWithFewFields) {
    // `ff 01` is the negative INTEGER -255: it decodes and is kept, but getSerialNumber refuses it
    // with 1.
    Decoded<RTSTInfo> info(tstInfo(hex("0202ff01"), tlv(0xA1, {kExtension})));
    EXPECT_EQ(info.m_ucBitMask, RTSTInfo::kHasExtensions);
    EXPECT_EQ(info.m_extensions[0], kExtension);
    EXPECT_EQ(info.m_ordering.getValue(), hex("00"));
    // .25 seconds in microseconds.
    EXPECT_EQ(info.m_genTime.m_nFraction, 250'000);
    ByteString serial;
    EXPECT_EQ(info.getSerialNumber(serial), 1);

    expectWrongTypeSteps<RTSTInfo>(tstInfo(derInteger(1)), {5, 8, 11, 14, 17});
    // Without a serial four components remain, too few to start on; an empty [0], the authority's
    // name, fails at 27.
    expectRefusals<RTSTInfo>({{tstInfo({}), 2, "count(2)"}, {tstInfo(derInteger(1), hex("a000")), 27}});
}

}  // namespace
}  // namespace Halyard::test
