/*
 * Covers the virtual identifier (VID), a hash over a holder's number and random octets, from
 * making it to finding it in a certificate and sending it encrypted. The helpers build the nested
 * DER from the inside out: holdersVid goes into userInfo, that into identifyData, and that into a
 * certificate's alternative names. Since the hash is deterministic, tests can recompute the
 * expected VID whenever they need it.
 */
#include "NvProcess/keys/PIdentifyDataUtil.h"

#include <gtest/gtest.h>

#include "NvCrypto/AlgorithmCodes.h"
#include "NvProcess/keys/PPrivateKey.h"
#include "support/Der.h"
#include "support/ErrorChain.h"
#include "support/TestPki.h"

namespace Halyard::test {
namespace {

// Has exactly 20 characters; its first 19 alone are refused as too short.
constexpr char kRandom[] = "twenty random octets";
const HolderIdentity kHolder{"8001011234567", kRandom};

ByteString holdersVid() {
    ByteString vid;
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_EQ(PIdentifyDataUtil().makeVID(kHolder, alg::kSha256, vid), 0);
    return vid;
}

ByteString userInfo(const char* type) {
    return tlv(0x30, {tlv(0x30, {derOid(type), holdersVid()})});
}

// An empty info leaves an identity that has a name and no VID.
ByteString identifyData(ByteView info) {
    return tlv(0x30, {tlv(0x0C, {utf8Bytes(u8"홍길동")}), info});
}

ByteString certificateWith(ByteView identify) {
    // The identity comes last, behind a mail name and an otherName of a foreign type, so a search
    // that stops at the first name or the first otherName misses it.
    const ByteString names = tlv(0x30, {tlv(0x81, {"a@example.org"}), tlv(0xA0, {derOid("1.2.3"), hex("A0 02 05 00")}),
                                        tlv(0xA0, {derOid("1.2.410.200004.10.1.1"), tlv(0xA0, {identify})})});
    // The second extension is overwritten and the certificate is not signed again. The VID checks
    // below accept it nonetheless, so a match says nothing about the certificate's signature.
    return derReplace(TestPki::bob().certificate, {0, 7, 0, 1}, tlv(0x30, {derOid("2.5.29.17"), tlv(0x04, {names})}));
}

TEST(PIdentifyDataUtil, AVidNeedsANumberAndEnoughRandomness) {
    PIdentifyDataUtil util;
    ByteString out;
    EXPECT_EQ(util.makeVirtualID({"", kRandom}, alg::kSha1, 1, out), 1);
    EXPECT_EQ(util.makeVirtualID({"1", ByteView(kRandom).first(19)}, alg::kSha1, 1, out), 2);
    // A number masked with asterisks would hash without trouble but identify nobody, so it gets a
    // code of its own.
    EXPECT_EQ(util.makeVirtualID({"800101-1******", kRandom}, alg::kSha1, 1, out), 3);
    EXPECT_EQ(util.makeVirtualID(kHolder, 0, 1, out), 6);
    // makeVID turns down an unknown hash itself with 1, where makeVirtualID reports 6.
    EXPECT_EQ(util.makeVID(kHolder, 0, out), 1);
    EXPECT_EQ(util.makeVID({"", kRandom}, alg::kSha1, out), 3);
    // The chain runs from the outer call to the inner one and ends with the cause: makeVID's 3
    // wraps makeVirtualID's 1.
    EXPECT_EQ(errorChain(util),
              "PIdentifyDataUtil::makeVID-vid(3),PIdentifyDataUtil::makeVirtualID-bsIDN(1),The IDN's value is empty.");
}

TEST(PIdentifyDataUtil, ACertificatesVidMatchesItsHolderAlone) {
    const ByteString cert = certificateWith(identifyData(userInfo("1.2.410.200004.10.1.1.1")));
    PIdentifyDataUtil util;
    EXPECT_EQ(util.verifyVIDWithCert(kHolder, cert), 0);
    // The number differs in its last digit, and the next random in the case of its last letter.
    EXPECT_EQ(util.verifyVIDWithCert({"8001011234568", kRandom}, cert), PIdentifyDataUtil::kVidDiffers);
    EXPECT_EQ(util.verifyVIDWithCert({kHolder.idn, "twenty random octetS"}, cert), PIdentifyDataUtil::kVidDiffers);
    // An empty hash must not match, as it would if just the octets present were compared.
    EXPECT_EQ(util.verifyVID(kHolder, derReplace(holdersVid(), {1, 0}, hex("04 00"))), PIdentifyDataUtil::kVidDiffers);

    // A certificate without an identity and one whose identity lacks a VID get the same answer,
    // which differs from a VID that does not match.
    for (const ByteString& without :
         {TestPki::bob().certificate, TestPki::alice().certificate, certificateWith(identifyData({}))}) {
        EXPECT_EQ(util.verifyVIDWithCert(kHolder, without), PIdentifyDataUtil::kNotExist);
    }
    // User information of an unknown type is an error, not an absent VID.
    EXPECT_EQ(util.verifyVIDWithCert(kHolder, certificateWith(identifyData(userInfo("1.2.3")))), 7);
    EXPECT_EQ(util.verifyVIDWithCert(kHolder, holdersVid()), 1);
}

TEST(PIdentifyDataUtil, ParsesIdentifyDataBareOrWrapped) {
    const ByteString bare = identifyData(userInfo("1.2.410.200004.10.1.1.1"));
    PIdentifyDataUtil util;
    for (const ByteString& der : {bare, tlv(0xA0, {bare})}) {
        ByteString realName, vid;
        ASSERT_EQ(util.parseIdentifyData(der, realName, vid), 0);
        EXPECT_EQ(realName, "홍길동");
        EXPECT_EQ(vid, holdersVid());
        // Cut input has to fail with 1 wherever the cut falls, in both forms.
        forEachTruncation(der, [&](ByteView cut) { EXPECT_EQ(util.parseIdentifyData(cut, realName, vid), 1); });
    }

    int hash = 0;
    ByteString virtualId;
    ASSERT_EQ(util.parseVID(holdersVid(), hash, virtualId), 0);
    EXPECT_EQ(hash, alg::kSha256);
    // parseVID hands out the hash without its OCTET STRING header, so the header is put back to
    // compare.
    EXPECT_EQ(tlv(0x04, {virtualId}), derAt(holdersVid(), {1, 0}));
    EXPECT_EQ(util.parseVID(derReplace(holdersVid(), {0, 0}, derOid("1.2.840.113549.2.2")), hash, virtualId), 5);
}

TEST(PIdentifyDataUtil, AnEncryptedVidNamesItsRecipientExactly) {
    const Identity& recipient = TestPki::bob();
    const ByteString randomBits = tlv(0x03, {hex("00"), kRandom});
    // The serials catch re-encoding: 00 FF is 255 and needs its leading zero, while FF 01 is
    // negative (-255). Both must reach the output octet for octet, or the recipient cannot be
    // matched. The second case has no number, and then just the random octets are encrypted,
    // without a VID.
    const struct {
        ByteString serial;
        ByteView idn;
        ByteString content;
    } cases[] = {
        {hex("02 02 00 FF"), kHolder.idn, tlv(0x30, {holdersVid(), randomBits})},
        {hex("02 02 FF 01"), {}, randomBits},
    };
    for (const auto& [serial, idn, content] : cases) {
        const ByteString cert = derReplace(recipient.certificate, {0, 1}, serial);
        ByteString der, decrypted;
        ASSERT_EQ(PIdentifyDataUtil().makeEncryptedVID(cert, {idn, kRandom}, alg::kSha256, der), 0);
        // RSA encryption pads at random, so the ciphertext is taken from the output and the fields
        // around it are compared exactly.
        const ByteString ciphertext = derContents(derAt(der, {3, 0}));
        // The fields are the hash algorithm, the algorithm of the recipient's key, issuer with
        // serial number, and the ciphertext. The hash algorithm is present even when no VID is
        // sent.
        EXPECT_EQ(der, tlv(0x30, {tlv(0xA1, {derAt(holdersVid(), {0})}), tlv(0xA2, {derAt(cert, {0, 6, 0})}),
                                  tlv(0xA3, {tlv(0x30, {derAt(cert, {0, 3}), serial})}),
                                  tlv(0xA4, {tlv(0x04, {ciphertext})})}));
        ASSERT_EQ(PPrivateKey().decrypt(recipient.key, ciphertext, decrypted), 0);
        EXPECT_EQ(decrypted, content);
    }

    ByteString der;
    EXPECT_EQ(PIdentifyDataUtil().makeEncryptedVID(recipient.key, kHolder, alg::kSha1, der), 4);
    EXPECT_EQ(PIdentifyDataUtil().makeEncryptedVID(recipient.certificate, {"1", "short"}, alg::kSha1, der), 10);
    // KCDSA is a signature scheme, so its key cannot encrypt for the recipient.
    EXPECT_EQ(PIdentifyDataUtil().makeEncryptedVID(TestPki::kcdsa1024().certificate, kHolder, alg::kSha1, der), 16);
}

}  // namespace
}  // namespace Halyard::test
