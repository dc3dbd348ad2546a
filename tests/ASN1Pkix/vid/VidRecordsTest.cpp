/*
 * Checks the records that carry a virtual ID, against stored DER fixtures and small expected
 * encodings. Where a fixture exists, the tests cut the wanted element out of it and rebuild the
 * same octets through the setters. Algorithm identifiers are kept in named variables and handed to
 * those setters.
 */
#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/vid/REncryptContent.h"
#include "ASN1Pkix/vid/REncryptedVID.h"
#include "ASN1Pkix/vid/RHashContent.h"
#include "ASN1Pkix/vid/RIdentifyData.h"
#include "support/Decoding.h"
#include "support/Files.h"

namespace Halyard::test {
namespace {

RAlgorithmIdentifier algorithm(const char* id) {
    RAlgorithmIdentifier identifier;
    identifier.setAlgorithm(id);
    return identifier;
}

TEST(VidRecords, IdentifyDataHoldsTheVidThatWeBuild) {
    Decoded<RIdentifyData> data(fixture("records/identify-data.der"));
    EXPECT_EQ(data.getRealName(), hex("4dd6 38ae d9b3"));
    // The second element of the user info is the VID, used below both as input and as the expected
    // encoding.
    const ByteString der = derAt(data.getUserInfo(), {1});
    EXPECT_EQ(Decoded<RVID>(der).m_virtualID.getValue().text(), "virtual");
    expectWrongTypeSteps<RVID>(der, {5, 8});

    RAlgorithmIdentifier sha256 = algorithm(oid::kSha256);
    RVID vid;
    vid.setHashAlg(sha256);
    vid.m_virtualID.setValue("virtual");
    REncryptContent content;
    content.setVid(vid);
    content.setRandomNum(hex("8000"));
    // The random number becomes a BIT STRING with an unused-bits octet of 0. Its trailing zero
    // bits stay: `80 00` is written as `00 80 00`.
    EXPECT_EQ(content.toASN1Object(), tlv(0x30, {der, hex("0303 008000")}));

    // The record is reused on purpose: the user info of the first decoding must not survive an
    // input that has only a name. Asking for it then gives an empty value and status 1.
    ASSERT_EQ(data.fromASN1Object(tlv(0x30, {tlv(0x0C, {"name"})})), 0);
    EXPECT_TRUE(data.getUserInfo().empty());
    EXPECT_EQ(data.status(), 1);
}

TEST(VidRecords, BuildsAnEncryptedVid) {
    const ByteString expected = fixture("records/encrypted-vid.der");
    RAlgorithmIdentifier sha256 = algorithm(oid::kSha256);
    RAlgorithmIdentifier rsa = algorithm(oid::kRsaEncryption);
    // The recipient comes from the fixture, so the rebuilt record names the same issuer and
    // serial.
    Decoded<RIssuerAndSerialNumber> recipient(derAt(expected, {2, 0}));
    REncryptedVID encrypted;
    encrypted.setVidEncAlg(rsa);
    encrypted.setCertID(recipient);
    encrypted.m_encryptedVID.setValue("ciphertext");
    // The hash algorithm is optional: until it is set the encoding equals the fixture with its
    // first element taken out.
    EXPECT_EQ(encrypted.toASN1Object(), derReplace(expected, {0}, {}));
    encrypted.setVidHashAlg(sha256);
    EXPECT_EQ(encrypted.toASN1Object(), expected);
}

TEST(VidRecords, TheIdentificationNumberIsPrintable) {
    RHashContent content;
    // The asterisk is not in the PrintableString character set, while digits and the hyphen are.
    EXPECT_EQ(content.setIdn("123456-*******"), 1);
    EXPECT_EQ(content.setIdn("123-45"), 0);
    content.setRandomNum(hex("aa00"));
    // 0x13 is the PrintableString tag, and the random number again gains a zero unused-bits octet.
    EXPECT_EQ(content.toASN1Object(), tlv(0x30, {tlv(0x13, {"123-45"}), hex("0303 00aa00")}));
}

}  // namespace
}  // namespace Halyard::test
