/*
 * Checks the key utilities against the OpenSSL command line, so that both sides of an exchange are
 * not judged by the same code. An encrypted value made here is opened by OpenSSL, one wrapped by
 * OpenSSL is opened here, and key pairs and identity hashes are compared with what OpenSSL makes.
 * Inputs and results pass between the commands as named files: put and putIdentity write them, and
 * later commands read them by those names.
 */
#include <gtest/gtest.h>

#include "NvProcess/keys/PCryptUtil.h"
#include "NvProcess/keys/PIdentifyDataUtil.h"
#include "Util/Deployment.h"
#include "support/Der.h"
#include "support/peers/OpenSsl.h"

namespace Halyard::test {
namespace {

// The leading space lets callers append the result straight to a command.
std::string keyAndIv(ByteView key, ByteView iv) {
    return std::string(" -K ") + toHex(key).c_str() + " -iv " + toHex(iv).c_str();
}

TEST(KeysPeer, OpenSslOpensOurEncryptedValue) {
    OpenSsl openssl;
    openssl.putIdentity("bob", TestPki::bob());
    PCryptUtil::Result made;
    ASSERT_EQ(PCryptUtil().makeEncryptedValue(alg::kRandom, alg::kDes, TestPki::bob().publicKey(), "archive", made), 0);
    // The wrapped key under tag [2] comes first, so no cipher is named before it; whoever opens
    // the value must be told the cipher.
    EXPECT_EQ(derAt(made.value, {0})[0], 0xA2);

    // Element 0 is an explicit tag around a whole BIT STRING, hence the path {0, 0}. from(1) drops
    // the octet that counts unused bits, which is not ciphertext.
    openssl.put("key", derContents(derAt(made.value, {0, 0})).view().from(1));
    openssl.put("value", derContents(derAt(made.value, {1})).view().from(1));
    const ByteString key = openssl.bytes("pkeyutl -decrypt -inkey bob.key -in key");
    // OFB is a stream mode, so OpenSSL leaves the padding in place: the 7 octets of "archive" were
    // filled up to 8 with one 01.
    EXPECT_EQ(openssl.run("enc -d -des-ofb -in value" + keyAndIv(key, deployment::kEncryptedValueIv)), "archive\x01");
}

// A key and a certificate of it whose RSA public exponent is longer than 33 bits are no pair: nothing public takes that
// key, so nothing that checks a pair delivers it or writes it to a token. OpenSSL makes the keys.
TEST(KeysPeer, APairIsOneOnlyWithAPublicExponentOfAtMost33Bits) {
    OpenSsl openssl;
    // 8589934591 is 2^33 - 1 and still has 33 bits; 8589934593 is 2^33 + 1 and needs 34.
    const std::pair<const char*, bool> exponents[] = {
        {"3", true}, {"65537", true}, {"8589934591", true}, {"8589934593", false}};
    for (const auto& [exponent, isPair] : exponents) {
        openssl.run(std::string("genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -pkeyopt rsa_keygen_pubexp:") +
                    exponent + " -out pair.key 2>/dev/null");
        const ByteString cert =
            openssl.bytes("req -x509 -key pair.key -subj /CN=Pair -days 30 -outform DER 2>/dev/null");
        const ByteString key = openssl.bytes("pkcs8 -topk8 -nocrypt -in pair.key -outform DER");
        // Whatever nonzero code comes back counts as a refusal; the test does not pin which.
        EXPECT_EQ(PCryptUtil().verifyKeyPairsWithCert(cert, key) == 0, isPair) << exponent;
    }
}

TEST(KeysPeer, WeOpenASeedValueWithAnImplicitKey) {
    OpenSsl openssl;
    openssl.putIdentity("bob", TestPki::bob());
    const ByteString key = noise(16);
    openssl.put("key", key);
    openssl.put("plain", "recovered key");
    const ByteString wrapped = openssl.bytes("pkeyutl -encrypt -inkey bob.key -in key");
    const ByteString value =
        openssl.bytes("enc -seed-cbc -in plain" + keyAndIv(key, deployment::kEncryptedValueSeedIv));

    // Tag 0x82 replaces the BIT STRING tag instead of wrapping it, so the unused-bits octet
    // follows directly. makeEncryptedValue writes the wrapped form 0xA2, and decryptEncryptedValue
    // has to read both.
    const ByteString der = tlv(0x30, {tlv(0x82, {hex("00"), wrapped}), tlv(0x03, {hex("00"), value})});
    PCryptUtil::Result opened;
    ASSERT_EQ(PCryptUtil().decryptEncryptedValue({alg::kSeed, mode::kCbc}, TestPki::bob().key, der, opened), 0);
    EXPECT_EQ(opened.value, "recovered key");
}

TEST(KeysPeer, AVidIsTheDoubleHashOfNumberAndRandom) {
    const ByteString random = noise(20);
    const HolderIdentity holder{"8001011234567", random};
    OpenSsl openssl;
    openssl.put("content", tlv(0x30, {tlv(0x13, {holder.idn}), tlv(0x03, {hex("00"), random})}));
    // The digest is stored raw, not as hex, because the second hash runs over its 32 octets.
    openssl.put("once", openssl.bytes("dgst -sha256 -binary content"));
    const ByteString twice = openssl.bytes("dgst -sha256 -binary once");

    ByteString once, vid;
    // A count of 1 gives the single hash; makeVID gives the second one, packed with its algorithm.
    ASSERT_EQ(PIdentifyDataUtil().makeVirtualID(holder, alg::kSha256, 1, once), 0);
    EXPECT_EQ(once, openssl.get("once"));
    ASSERT_EQ(PIdentifyDataUtil().makeVID(holder, alg::kSha256, vid), 0);
    EXPECT_EQ(vid, tlv(0x30, {tlv(0x30, {derOid("2.16.840.1.101.3.4.2.1")}), tlv(0xA0, {tlv(0x04, {twice})})}));
}

}  // namespace
}  // namespace Halyard::test
