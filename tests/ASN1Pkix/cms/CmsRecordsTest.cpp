/*
 * Tests the CMS records on small encodings put together from shared pieces, without running
 * another program. It covers optional fields, the step at which each decoder refuses, the setters,
 * PKCS #7 content, segmented ciphertext and the sharing of buffers. The pieces are valid only as
 * far as a decoder looks: one tagged SEQUENCE stands for certificates, attributes or content as
 * needed. Round trips expect identical octets, except that segmented input comes out joined.
 */
#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/cms/RESSCertID.h"
#include "ASN1Pkix/cms/REncryptedData.h"
#include "ASN1Pkix/cms/REnvelopedData.h"
#include "ASN1Pkix/cms/RKEKRecipientInfo.h"
#include "ASN1Pkix/cms/RSignedAndEnvelopedData.h"
#include "ASN1Pkix/cms/RSignedData.h"
#include "support/Decoding.h"
#include "support/ErrorChain.h"
#include "support/TestPki.h"

namespace Halyard::test {
namespace {

const ByteString kOne = derInteger(1);
const ByteString kOid = derOid("1.2.3");
const ByteString kAlgorithm = tlv(0x30, {kOid});
const ByteString kSet = tlv(0x31);
const ByteString kOctets = hex("0401aa");
const ByteString kTagged0 = tlv(0xA0, {kAlgorithm});
const ByteString kTagged1 = tlv(0xA1, {kAlgorithm});
// Holds the ciphertext as an implicit tag 0, which is also the form that joined segments are
// expected to take.
const ByteString kEncrypted = tlv(0x30, {kOid, kAlgorithm, hex("8002abcd")});

// Checks that decoding sets exactly these presence bits, or this choice number, and that encoding
// gives the input back.
template <class Record>
void expectPresence(ByteView der, unsigned bits) {
    Decoded<Record> record(der);
    EXPECT_EQ(record.m_ucBitMask, bits) << toHex(der).c_str();
    EXPECT_EQ(record.toASN1Object(), der);
}

// Tells whether a view points into another buffer instead of holding equal octets elsewhere. An
// empty view is refused, since it would prove nothing about sharing.
bool liesWithin(ByteView part, ByteView whole) {
    return !part.empty() && part.begin() >= whole.begin() && part.end() <= whole.end();
}

TEST(CmsRecords, OptionalFieldsAreFoundAndWrittenBack) {
    // The empty string needs a name. With a temporary in its place, the conditional expressions
    // below would yield a temporary copy, and the views would outlive it.
    const ByteString none;
    // Bit 0 stands for the first optional field and bit 1 for the second. With 2, for example,
    // `first` is empty and adds nothing, while `second` is the element with tag 1.
    for (unsigned bits = 0; bits < 4; ++bits) {
        const ByteView first = bits & 1 ? kTagged0 : none;
        const ByteView second = bits & 2 ? kTagged1 : none;
        const ByteString originator = bits & 1 ? tlv(0xA0, {kTagged0, kTagged1}) : none;
        expectPresence<RSignedData>(tlv(0x30, {kOne, kSet, kAlgorithm, first, second, kSet}), bits);
        expectPresence<RSignerInfo>(tlv(0x30, {kOne, hex("8001aa"), kAlgorithm, first, kAlgorithm, kOctets, second}),
                                    bits);
        expectPresence<ROriginatorInfo>(tlv(0x30, {first, second}), bits);
        expectPresence<REnvelopedData>(tlv(0x30, {kOne, originator, kSet, kEncrypted, second}), bits);
        // The attributes are the only optional field here, so they use bit 0: 2 becomes 1, while 1
        // becomes 0 and no field is written.
        expectPresence<REncryptedData>(tlv(0x30, {kOne, kEncrypted, second}), bits >> 1);
        expectPresence<RSignedAndEnvelopedData>(tlv(0x30, {kOne, kSet, kSet, kEncrypted, first, second, kSet}), bits);
    }
    expectPresence<RContentInfo>(kAlgorithm, 0);
    expectPresence<REncryptedContentInfo>(tlv(0x30, {kOid, kAlgorithm}), 0);
    // This is the identifier as an explicit tag around an OCTET STRING. The SignerInfo above uses
    // the implicit form `8001aa`, and each form has to come back as it was read.
    expectPresence<RSignerIdentifier>(tlv(0xA0, {kOctets}), RSignerIdentifier::kSubjectKeyIdentifier);
    expectPresence<RCertificateChoices>(kTagged1, RCertificateChoices::kV1AttrCert);
    expectPresence<RRecipientInfo>(kTagged1, RRecipientInfo::kKeyAgreement);
    EXPECT_EQ(Decoded<RKEKIdentifier>(tlv(0x30, {kOctets, kAlgorithm})).m_ucBitMask, RKEKIdentifier::kHasOther);

    const ByteString info = tlv(0x30, {kOne, TestPki::bob().certificate, kSet});
    expectPresence<RExtendedCertificateOrCertificate>(tlv(0xA0, {tlv(0x30, {info, kAlgorithm, hex("030200ff")})}),
                                                      RExtendedCertificateOrCertificate::kExtendedCertificate);
}

TEST(CmsRecords, EachFieldFailsAtItsOwnStep) {
    // The steps follow the elements of the outer SEQUENCE, one for each. The gaps between them
    // leave room for the steps of optional fields and inner checks, so adding a step to a decoder
    // shifts the numbers after it.
    expectWrongTypeSteps<RContentInfo>(tlv(0x30, {kOid, kTagged0}), {5, 10});
    expectWrongTypeSteps<REncapsulatedContentInfo>(tlv(0x30, {kOid, tlv(0xA0, {kOctets})}), {5, 8});
    expectWrongTypeSteps<RSignedData>(tlv(0x30, {kOne, kSet, kAlgorithm, kSet}), {5, 8, 11, 18});
    expectWrongTypeSteps<RSignerInfo>(tlv(0x30, {kOne, hex("8001aa"), kAlgorithm, kAlgorithm, kOctets}),
                                      {5, 7, 10, 15, 18});
    expectWrongTypeSteps<REnvelopedData>(tlv(0x30, {kOne, kSet, kEncrypted}), {5, 10, 13});
    expectWrongTypeSteps<REncryptedData>(tlv(0x30, {kOne, kEncrypted}), {5, 8});
    expectWrongTypeSteps<RSignedAndEnvelopedData>(tlv(0x30, {kOne, kSet, kSet, kEncrypted, kSet}), {5, 8, 11, 14, 21});
    // The outer tag is A2 and not 30, because this record is read together with the tag that chose
    // it among the recipient kinds.
    expectWrongTypeSteps<RKEKRecipientInfo>(tlv(0xA2, {kOne, tlv(0x30, {kOctets}), kAlgorithm, kOctets}),
                                            {5, 8, 11, 14});

    // Tag 0 must hold exactly one element, so none and two both stop at step 8. In `a0020405` the
    // inner header promises five octets but none follow, which fails earlier, at step 7.
    expectRefusals<RContentInfo>({{tlv(0x30, {kOid, tlv(0xA0)}), 8},
                                  {tlv(0x30, {kOid, tlv(0xA0, {kOne, kOne})}), 8, "does not have 1 component."},
                                  {tlv(0x30, {kOid, hex("a0020405")}), 7, "asnSeqContent(7)"}});
    expectRefusals<RSignedData>(
        {{tlv(0x30, {kOne, kSet, tlv(0x30, {kOid, kTagged1}), kSet}), 10, "content option number is not 0."},
         {tlv(0x30, {kOne, kSet, kOne, kSet}), 11, "encapContentInfo(or contentInfo) component is not ASN1_TAG_SEQ"}});
    expectRefusals<REnvelopedData>({{tlv(0x30, {kOne, kTagged0, kSet}), 10}});
    expectRefusals<REncryptedContentInfo>({{tlv(0x30, {kOid, kAlgorithm, tlv(0xA0, {kOne})}), 11, "octString"},
                                           {tlv(0x30, {kOid, kAlgorithm, hex("a0020405")}), 10}});
    expectRefusals<RKeyTransRecipientInfo>({{tlv(0x30, {kOne, hex("8001aa"), kAlgorithm, kOne}), 13, "-asSeq(13)"}});
    expectRefusals<RRecipientInfo>({{tlv(0xA3, {kOne}), 5, "Unknown component is chosen."}});
    expectRefusals<RCertificateChoices>({{tlv(0xA2, {kOne}), 2, "Unknown component type."}});
    // The time lacks the final Z that DER requires.
    expectRefusals<RKEKIdentifier>({{tlv(0x30, {kOctets, tlv(0x18, {"20210101000000"})}), 7}});
    // The hash is the first element of this record, so an algorithm in front of it is refused.
    expectRefusals<RESSCertID>({{tlv(0x30, {kAlgorithm, kOctets}), 5}});
}

TEST(CmsRecords, SettersRefuseWhatCannotBeWritten) {
    RRecipientInfo unchosen;
    RRecipientInfos recipients;
    // A recipient is encoded when it is added. One without a choice therefore fails here and
    // leaves the list unchanged, and the error chain names the list first and then the record that
    // caused it.
    EXPECT_EQ(recipients.addRecipientInfo(unchosen), 1);
    EXPECT_EQ(recipients.count(), 0);
    EXPECT_EQ(errorChain(recipients),
              "RRecipientInfos::addRecipientInfo-data(1),"
              "RRecipientInfo::toASN1Object-m_ucBitMask(1),Any component is not chosen.");

    REnvelopedData enveloped;
    EXPECT_EQ(enveloped.setVersion(4), 0);
    // A refused version leaves the earlier one in place, so the value is still 4 after both
    // failures.
    EXPECT_EQ(enveloped.setVersion(5), 1);
    EXPECT_EQ(enveloped.setVersion(-1), 1);
    EXPECT_EQ(enveloped.m_version.getIntValue(), 4);

    RSignerInfo withoutSid;
    RContentInfo wrapper;
    // The borrowed record is encoded only when the wrapper is, so its failure appears at that
    // point. It makes the wrapper's result empty and leaves a status on both records.
    wrapper.borrowContent(withoutSid);
    EXPECT_TRUE(wrapper.toASN1Object().empty());
    EXPECT_EQ(wrapper.status(), 2);
    EXPECT_EQ(withoutSid.status(), 2);
}

TEST(CmsRecords, APkcs7ContentOfAnotherTypeIsOneElement) {
    // The content under tag 0 is a SEQUENCE and not an OCTET STRING, so the decoder keeps it as a
    // ContentInfo, as PKCS #7 allows, and records that in the content choice.
    const ByteString der = tlv(0x30, {kOne, kSet, tlv(0x30, {kOid, kTagged0}), kSet});
    Decoded<RSignedData> body(der);
    EXPECT_EQ(body.m_ucContentChoice, RSignedData::ContentChoice::ContentInfo);
    EXPECT_EQ(body.m_contentInfo.getContent(), kAlgorithm);
    EXPECT_EQ(body.toASN1Object(), der);

    RContentInfo twoElements = body.m_contentInfo;
    // `setContent` takes the octets as they are. That they form two elements is noticed only when
    // the SignedData takes over the record.
    twoElements.setContent(hex("0500 0500"));
    EXPECT_EQ(body.setContentInfo(twoElements), 3);
}

TEST(CmsRecords, NestedSegmentsOfACiphertextAreJoined) {
    // The segments are `ab`, an empty one and a nested `cd`. Joined they make `abcd`, which is
    // written as `8002abcd`, the ciphertext in `kEncrypted`.
    const ByteString segments = indefiniteTlv(0xA0, {hex("0401ab 0400"), indefiniteTlv(0x24, {hex("0401cd")})});
    EXPECT_EQ(Decoded<REncryptedContentInfo>(tlv(0x30, {kOid, kAlgorithm, segments})).toASN1Object(), kEncrypted);
}

TEST(CmsRecords, ContentIsNotCopiedOnItsWayThrough) {
    const std::string content(70'000, 'c');
    REncapsulatedContentInfo encapsulated;
    encapsulated.setContentType(oid::kData);
    encapsulated.setContent(content, Copy::No);
    RSignedData body;
    body.setVersion(1);
    body.setEncapContentInfo(encapsulated);
    // The view still points into `content` after passing through two records, so `content` must
    // outlive both.
    EXPECT_TRUE(liesWithin(body.m_encapContentInfo.getContent(), content));

    RContentInfo wrapper;
    wrapper.setContentType(oid::kSignedData);
    wrapper.borrowContent(body);
    const ByteString message = wrapper.takeASN1Object();
    // Without copying, the wrapper refers to `message` and the body refers to the same octets
    // through the wrapper's content. `message` therefore has to stay unchanged while either is in
    // use.
    ASSERT_EQ(wrapper.fromASN1Object(message, Copy::No), 0);
    ASSERT_EQ(body.fromASN1Object(wrapper.getContent(), Copy::No), 0);
    EXPECT_TRUE(liesWithin(body.m_encapContentInfo.getContent(), message));

    ByteString ciphertext(content);
    // The view is taken before the string is moved away. Finding the ciphertext inside it
    // afterwards shows that both moves handed over the buffer itself and did not copy it.
    const ByteView buffer = ciphertext;
    REncryptedContentInfo encrypted;
    encrypted.setEncryptedContent(std::move(ciphertext));
    RSignedAndEnvelopedData sealed;
    sealed.m_version.setValue(1);
    sealed.setEncryptContentInfo(std::move(encrypted));
    EXPECT_TRUE(liesWithin(sealed.m_encryptedContentInfo.getEncryptedContent(), buffer));
    const ByteString der = sealed.takeASN1Object();
    ASSERT_EQ(sealed.fromASN1Object(der, Copy::No), 0);
    EXPECT_TRUE(liesWithin(sealed.m_encryptedContentInfo.getEncryptedContent(), der));
}

}  // namespace
}  // namespace Halyard::test
