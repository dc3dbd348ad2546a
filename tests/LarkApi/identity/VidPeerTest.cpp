/*
 * Checks the VID in a certificate against digests computed by OpenSSL. Each test packs the number
 * and a random value into a DER SEQUENCE and hashes it twice: the first digest is the hash that
 * the library hands out, the second is the value placed in a copy of Bob's certificate. The first
 * test varies the digest algorithm and the way the check is called, the others vary what stands
 * around the VID. Each also tries a wrong number, so a check that accepted everything would fail.
 */
#include <gtest/gtest.h>

#include "VidCertificate.h"
#include "support/Api.h"
#include "support/peers/OpenSsl.h"

namespace Halyard::test {
namespace {

TEST(VidPeer, MatchesTheHolderByOpenSslsDigestsAndLogsNoSecret) {
    const ByteString random = noise(20);
    const OpenSsl openssl;
    // The number is a PrintableString and the random value a BIT STRING, whose leading 00 says
    // that no bits are unused: 20 random octets make 21 of content.
    openssl.put("content", tlv(0x30, {tlv(0x13, {kIdn}), tlv(0x03, {hex("00"), random})}));
    for (const auto& [name, oid] : {std::pair{"sha1", "1.3.14.3.2.26"}, {"sha256", "2.16.840.1.101.3.4.2.1"}}) {
        SCOPED_TRACE(name);
        const std::string digest = std::string("dgst -binary -") + name;
        const ByteString once = openssl.bytes(digest + " content");
        openssl.put("once", once);
        // The certificate holds the digest of `once`, so whoever shows `once` can be checked with
        // one more hashing and without the number.
        const ByteString cert = certificateWithVid(oid, openssl.bytes(digest + " once"));

        const Handle handle("DEBUG");
        Out fromKey;
        ASSERT_EQ(LARK_VID_GetRandomFromPriKey(handle, In(TestPki::bob().keyWithRandom(random)), fromKey), 0);
        Out hash;
        ASSERT_EQ(LARK_VID_HashOfIDN_R(handle, In(cert), fromKey, kIdn, hash), 0) << handle.error();
        EXPECT_EQ(hash, once);
        EXPECT_EQ(LARK_VID_Verify(handle, In(cert), In(random), kIdn), 0);
        // Without a number, null or empty, the third argument is taken as the finished hash and is
        // hashed once more before the comparison.
        EXPECT_EQ(LARK_VID_Verify(handle, In(cert), hash, nullptr), 0);
        EXPECT_EQ(LARK_VID_Verify(handle, In(cert), hash, ""), 0);
        // No settings file is given and no service runs: the VID in the certificate decides, here
        // and in the refusal below.
        EXPECT_EQ(LARK_VID_VerifyByIVS(handle, nullptr, In(cert), In(random), kIdn, In(cert)), 0);

        EXPECT_EQ(LARK_VID_Verify(handle, In(cert), In(random), "8001011234568"), 3502);
        // Noise as long as the digest, 20 octets for SHA-1 and 32 for SHA-256, so that it is
        // refused for its content and not its length.
        EXPECT_EQ(LARK_VID_Verify(handle, In(cert), In(noise(once.size())), nullptr), 3502);
        EXPECT_EQ(LARK_VID_VerifyByIVS(handle, nullptr, In(cert), In(noise(20, 2)), kIdn, In(cert)), 3502);
        // The first hash is listed with the number and the random value because it passes
        // LARK_VID_Verify by itself.
        for (const ByteView secret : {ByteView(kIdn), ByteView(random), ByteView(once)})
            EXPECT_FALSE(handle.logShows(secret));
    }
}

// IdentifyData is read as far as userInfo: what follows it, whatever it is, is passed over and takes nothing from the
// VID before it.
TEST(VidPeer, WhatFollowsTheUserInfoIsPassedOver) {
    const ByteString random = noise(20);
    const OpenSsl openssl;
    openssl.put("content", tlv(0x30, {tlv(0x13, {kIdn}), tlv(0x03, {hex("00"), random})}));
    openssl.put("once", openssl.bytes("dgst -binary -sha256 content"));
    const ByteString virtualId = openssl.bytes("dgst -binary -sha256 once");
    const ByteString otherVid =
        tlv(0x30, {tlv(0x30, {derOid("2.16.840.1.101.3.4.2.1")}), tlv(0xA0, {tlv(0x04, {noise(32)})})});
    // In order: nothing, an INTEGER, an INTEGER and a NULL, a second userInfo, an empty SET. The
    // VID of the second userInfo is noise, so if it were read in place of the first, the right
    // number would be refused.
    const ByteString rests[] = {
        {},
        hex("020105"),
        hex("020105 0500"),
        tlv(0x30, {tlv(0x30, {derOid("1.2.410.200004.10.1.1.1"), otherVid})}),  // a second userInfo
        hex("3100"),
    };
    const Handle handle;
    for (const ByteString& rest : rests) {
        SCOPED_TRACE(toHex(rest).c_str());
        const ByteString cert = certificateWithVid("2.16.840.1.101.3.4.2.1", virtualId, rest);
        EXPECT_EQ(LARK_VID_Verify(handle, In(cert), In(random), kIdn), 0) << handle.error();
        EXPECT_EQ(LARK_VID_Verify(handle, In(cert), In(random), "8001011234568"), 3502);
    }
}

// The identity data stands alone under its otherName's [0] EXPLICIT, and each element of userInfo is an
// AttributeTypeAndValue: a second record behind the first, or an element of another shape, is no identity at all.
TEST(VidPeer, IdentityDataOutsideItsGrammarIsRefused) {
    const ByteString random = noise(20);
    const OpenSsl openssl;
    openssl.put("content", tlv(0x30, {tlv(0x13, {kIdn}), tlv(0x03, {hex("00"), random})}));
    openssl.put("once", openssl.bytes("dgst -binary -sha256 content"));
    const ByteString vid = tlv(0x30, {tlv(0x30, {derOid("2.16.840.1.101.3.4.2.1")}),
                                      tlv(0xA0, {tlv(0x04, {openssl.bytes("dgst -binary -sha256 once")})})});
    const ByteString attribute = tlv(0x30, {derOid("1.2.410.200004.10.1.1.1"), vid});
    const ByteString identifyData = tlv(0x30, {tlv(0x0C, {"Bob"}), tlv(0x30, {attribute})});
    // Takes the otherName's value with its [0] wrapper, which certificateWithVid builds itself and
    // so cannot vary.
    const auto withValue = [](ByteView value) {
        const ByteString names = tlv(0x30, {tlv(0xA0, {derOid("1.2.410.200004.10.1.1"), value})});
        return derReplace(TestPki::bob().certificate, {0, 7, 0, 1},
                          tlv(0x30, {derOid("2.5.29.17"), tlv(0x04, {names})}));
    };
    // The sound row proves the builder, so the refusals come from the one thing that each other
    // row changes. 0x80 is the tag 0xA0 without the bit that marks it as constructed.
    const struct {
        const char* name;
        ByteString value;  ///< of the otherName
        int status;        ///< for the holder's IDN
    } cases[] = {
        {"sound", tlv(0xA0, {identifyData}), 0},
        {"a NULL after it", tlv(0xA0, {identifyData, hex("0500")}), 1500},
        {"twice", tlv(0xA0, {identifyData, identifyData}), 1500},
        {"[0] primitive", tlv(0x80, {identifyData}), 1500},
        {"a NULL in userInfo", tlv(0xA0, {tlv(0x30, {tlv(0x0C, {"Bob"}), tlv(0x30, {attribute, hex("0500")})})}), 1500},
        {"an empty SEQUENCE in userInfo",
         tlv(0xA0, {tlv(0x30, {tlv(0x0C, {"Bob"}), tlv(0x30, {attribute, hex("3000")})})}), 1500},
    };
    const Handle handle;
    for (const auto& [name, value, status] : cases) {
        SCOPED_TRACE(name);
        const ByteString cert = withValue(value);
        EXPECT_EQ(LARK_VID_Verify(handle, In(cert), In(random), kIdn), status) << handle.error();
        // A mismatch can be reported only once a VID has been read. Where the data is refused, a
        // wrong number gives the same 1500 as the right one.
        EXPECT_EQ(LARK_VID_Verify(handle, In(cert), In(random), "8001011234568"), status == 0 ? 3502 : status);
    }
}

}  // namespace
}  // namespace Halyard::test
