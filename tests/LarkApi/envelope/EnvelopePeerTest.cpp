#include <gmock/gmock.h>

#include <algorithm>

#include "Envelopes.h"
#include "support/peers/Issuer.h"
#include "support/peers/OpenSsl.h"

namespace Halyard::test {
namespace {

constexpr std::pair<int, const char*> kCiphers[] = {
    {LARK_CIPHER_DES, "-des-cbc"},          {LARK_CIPHER_3DES, "-des-ede3-cbc"},
    {LARK_CIPHER_SEED, "-seed-cbc"},        {LARK_CIPHER_ARIA192, "-aria-192-cbc"},
    {LARK_CIPHER_ARIA256, "-aria-256-cbc"}, {LARK_CIPHER_AES128, "-aes-128-cbc"},
    {LARK_CIPHER_AES192, "-aes-192-cbc"},   {LARK_CIPHER_AES256, "-aes-256-cbc"},
};

class EnvelopePeer : public Envelopes {
protected:
    EnvelopePeer() {
        openssl.putIdentity("bob", bob);
        openssl.put("text", kSecret);
    }

    ByteString theyEnvelope(const std::string& arguments) {
        return openssl.bytes("cms -encrypt -binary -in text -outform DER " + arguments);
    }

    ByteString theyOpen(const Identity& holder, ByteView message) {
        openssl.putIdentity("holder", holder);
        openssl.put("message", message);
        return openssl.bytes("cms -decrypt -binary -inform DER -in message -recip holder.pem -inkey holder.key");
    }

    void expectWeOpen(const Identity& holder, const std::string& arguments) {
        EXPECT_EQ(open(holder, theyEnvelope(arguments)), LARK_OK) << arguments << receiver.error();
        EXPECT_EQ(content, kSecret);
    }

    OpenSsl openssl;
};

/// `size` bytes of noise with no zero among them, as PKCS#1 v1.5 pads.
ByteString nonzeroNoise(size_t size, u32 seed) {
    ByteString bytes = noise(size, seed);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] |= bytes[i] == 0 ? 1 : 0;
    return bytes;
}

// Key blocks that an attacker forges with textbook RSA, each refused for another reason, against a conformant one with
// a key of his own (RFC 8017, 7.2.2). Over fresh contents a refused block fails as the wrong key does, or opens to
// garbage as that does; the key that it then loads is the one that it always loads, and opens content made under it.
TEST_F(EnvelopePeer, ARefusedKeyBlockGoesOnAsAWrongKeyDoes) {
    const Identity& carol = TestPki::rsa1024();
    openssl.putIdentity("carol", carol);
    const ByteString message = theyEnvelope("-aes-128-cbc carol.pem");
    const ByteString iv = derContents(derAt(message, {1, 0, 2, 1, 1}));
    const auto forge = [&](std::initializer_list<ByteView> parts) {
        openssl.put("encoded", ByteString::concat(parts));
        return openssl.bytes("pkeyutl -encrypt -certin -inkey carol.pem -pkeyopt rsa_padding_mode:none -in encoded");
    };
    const auto sealed = [&](ByteView block, ByteView ciphertext) {
        const ByteString withBlock = derReplace(message, {1, 0, 1, 0, 3}, tlv(0x04, {block}));
        return derReplace(withBlock, {1, 0, 2, 2}, tlv(0x80, {ciphertext}));
    };
    const ByteString wrongKey = noise(16, 7);
    const ByteString zero = hex("00");

    struct Road {
        const char* name;
        ByteString block;
        ByteString key;  ///< that opened a content
        int opened = 0;  ///< of the first 1,024 contents
    };
    Road roads[] = {
        {"conformant", forge({hex("0002"), nonzeroNoise(109, 1), zero, wrongKey})},
        {"no separator", forge({hex("0002"), nonzeroNoise(126, 2)})},
        {"block type 1", forge({hex("0001"), nonzeroNoise(109, 3), zero, wrongKey})},
        {"short padding", forge({hex("0002"), nonzeroNoise(4, 4), zero, noise(121, 5)})},
        {"three-byte key", forge({hex("0002"), nonzeroNoise(122, 6), zero, noise(3, 8)})},
        {"empty", {}},
    };
    constexpr u32 kMeasured = 1024;
    constexpr u32 kEnough = 1 << 14;  // for each road to open once, but with odds below 1e-20
    std::string failure;
    const auto waiting = [&] { return std::ranges::any_of(roads, [](const Road& road) { return road.key.empty(); }); };
    for (u32 round = 0; round < kMeasured || (waiting() && round < kEnough); ++round) {
        const ByteString ciphertext = noise(32, 1000 + round);
        for (Road& road : roads) {
            const int status = open(carol, sealed(road.block, ciphertext));
            if (status != LARK_OK) {
                ASSERT_EQ(status, LARK_ERR_DECRYPT) << road.name;
                if (failure.empty()) failure = receiver.error();
                EXPECT_EQ(receiver.error(), failure) << road.name;
                continue;
            }
            const ByteString key = sessionOf(receiver).key;
            ASSERT_EQ(key.size(), 16U) << road.name;
            if (!road.key.empty()) {
                EXPECT_EQ(key, road.key) << road.name << ": one block, one key";
            }
            road.key = key;
            road.opened += round < kMeasured ? 1 : 0;
        }
    }
    EXPECT_EQ(roads[0].key, wrongKey);
    openssl.put("plain", kSecret);
    for (const Road& road : roads) {
        RecordProperty(road.name, road.opened);
        ASSERT_FALSE(road.key.empty()) << road.name;
        const ByteString underItsKey = openssl.bytes(
            "enc -aes-128-cbc -in plain -K " + std::string(toHex(road.key).c_str()) + " -iv " + toHex(iv).c_str());
        ASSERT_EQ(open(carol, sealed(road.block, underItsKey)), LARK_OK) << road.name;
        EXPECT_EQ(content, kSecret) << road.name;
    }
}

TEST_F(EnvelopePeer, EveryCipherBothWays) {
    for (const auto& [cipher, name] : kCiphers) {
        EXPECT_EQ(theyOpen(bob, envelope(bob.certificate, LARK_CMS_CONTENT_INFO, cipher)), kSecret) << name;
        expectWeOpen(bob, name + std::string(" bob.pem"));
    }
    for (const char* inward : {"-aria-128-cbc", "-rc2-40-cbc", "-aes128 -stream", "-aes128 -keyid"}) {
        expectWeOpen(bob, inward + std::string(" bob.pem"));
    }
    EXPECT_EQ(theyOpen(bob, envelope(bob.certificate, LARK_CMS_CONTENT_INFO, LARK_CIPHER_SEED, {})), "");
}

// Both hash identifiers in the parameters carry NULL, as RFC 4055, 2.1 writes them; OpenSSL leaves it out. SHA-1, the
// default of both, is not written at all.
TEST_F(EnvelopePeer, OaepBothWays) {
    const ByteString sha256 = tlv(0x30, {derOid("2.16.840.1.101.3.4.2.1"), hex("0500")});
    const ByteString mgf1 = tlv(0x30, {derOid("1.2.840.113549.1.1.8"), sha256});
    LARK_CRYPT_SetRSAVersion(sender, LARK_RSA_ENCRYPT_OAEP);
    for (const std::string hash : {"sha256", "sha1"}) {
        // Without a choice, the hash is the certificate's.
        if (hash == "sha1") LARK_API_SetHashAlgo(sender, LARK_HASH_SHA1);
        const std::string arguments =
            "-aes128 -recip bob.pem -keyopt rsa_padding_mode:oaep -keyopt rsa_oaep_md:" + hash;
        const ByteString ours = envelope(bob.certificate, LARK_CMS_CONTENT_INFO);
        EXPECT_EQ(theyOpen(bob, ours), kSecret);
        const ByteString parameters = hash == "sha1" ? tlv(0x30) : tlv(0x30, {tlv(0xA0, {sha256}), tlv(0xA1, {mgf1})});
        EXPECT_EQ(derAt(ours, {1, 0, 1, 0, 2}), tlv(0x30, {derOid("1.2.840.113549.1.1.7"), parameters}));
        expectWeOpen(bob, arguments);
    }
    // The engine takes one hash for OAEP and its mask: another mask hash is refused for what it is, not as a bad block.
    const ByteString mixed = theyEnvelope(
        "-aes128 -recip bob.pem -keyopt rsa_padding_mode:oaep -keyopt rsa_oaep_md:sha256 "
        "-keyopt rsa_mgf1_md:sha1");
    EXPECT_EQ(open(bob, mixed), LARK_ERR_BAD_ENVELOPED_DATA);
    EXPECT_THAT(receiver.error(), testing::HasSubstr("MGF1 hash is not its hash"));
}

TEST_F(EnvelopePeer, SeveralRecipientsBothWays) {
    const Identity& carol = TestPki::rsa1024();
    openssl.putIdentity("carol", carol);
    Out message;
    ASSERT_EQ(LARK_CMS_MakeEnvelopedDataWithMultiRecipients(sender, LARK_CMS_CONTENT_INFO,
                                                            In(setOf({bob.certificate, carol.certificate})),
                                                            In(kSecret), LARK_CIPHER_AES128, message),
              LARK_OK);
    for (const Identity& holder : {bob, carol}) {
        EXPECT_EQ(theyOpen(holder, message), kSecret);
        expectWeOpen(holder, "-aes128 bob.pem carol.pem");
    }
}

// Anyone may put an entry before the receiver's, and a SET OF has no order in BER: the receiver looks for its own
// (RFC 5652, 6.2), past key agreement for another key, a password, and a key-encryption key that it does not hold (one
// with an empty keyIdentifier too), as OpenSSL does.
TEST_F(EnvelopePeer, TheReceiverFindsItsOwnEntryAmongOthers) {
    openssl.run(
        "req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=Erin -days 1 "
        "-keyout erin.key -out erin.pem");
    const ByteString theirs = theyEnvelope(
        "-aes128 -pwri_password secret -secretkey 00112233445566778899AABBCCDDEEFF -secretkeyid 01 erin.pem bob.pem");
    const auto entry = [&](u8 identifier) {
        for (size_t index = 0; index < 4; ++index) {
            const ByteString found = derAt(theirs, {1, 0, 1, index});
            if (!found.empty() && found[0] == identifier) return found;
        }
        ADD_FAILURE() << "no entry " << int(identifier);
        return ByteString();
    };
    const ByteString ktri = entry(0x30);
    const ByteString kari = entry(0xA1);
    const ByteString kekri = entry(0xA2);
    const ByteString pwri = entry(0xA3);
    const ByteString unnamedKek = derReplace(kekri, {1, 0}, tlv(0x04));
    const auto withEntries = [&](std::initializer_list<ByteView> entries) {
        return derReplace(theirs, {1, 0, 1}, tlv(0x31, entries));
    };
    const ByteString orders[] = {
        withEntries({kari, ktri}),
        withEntries({pwri, ktri}),
        withEntries({unnamedKek, ktri}),
        withEntries({kekri, ktri}),
        withEntries({kari, pwri, unnamedKek, kekri, ktri}),
        withEntries({unnamedKek, pwri, ktri, kari}),
    };
    for (const ByteString& message : orders) {
        EXPECT_EQ(theyOpen(bob, message), kSecret);
        EXPECT_EQ(open(bob, message), LARK_OK) << receiver.error();
        EXPECT_EQ(content, kSecret);
    }
    const ByteString others = withEntries({kari, pwri, unnamedKek});
    openssl.put("message", others);
    EXPECT_NE(openssl.tryRun("cms -decrypt -inform DER -in message -recip bob.pem -inkey bob.key").status, 0);
    EXPECT_EQ(open(bob, others), LARK_ERR_NOT_A_RECIPIENT);
}

// The IV of CBC is one block (RFC 3370, 5.1; RFC 3565, 4.1). OpenSSL refuses any other length, and so do the openers,
// with the status of a wrong key, however short or long it is; the builders write one block.
TEST_F(EnvelopePeer, AnIvIsOneBlock) {
    const struct {
        const char* cipher;
        int code;
        size_t block;
        std::initializer_list<size_t> wrong;
    } ciphers[] = {
        {"-aes-128-cbc", LARK_CIPHER_AES128, 16, {0, 15, 17, 32, 33, 200}},
        {"-aes-256-cbc", LARK_CIPHER_AES256, 16, {17, 32}},
        {"-des-ede3-cbc", LARK_CIPHER_3DES, 8, {7, 16, 33}},
        {"-aria-256-cbc", LARK_CIPHER_ARIA256, 16, {17}},
    };
    const auto withIv = [](ByteView message, std::initializer_list<size_t> path, ByteView iv, size_t size) {
        ByteString longer = ByteString::concat({iv, ByteString::zeros(size > iv.size() ? size - iv.size() : 0)});
        return derReplace(message, path, tlv(0x04, {longer.view().first(size)}));
    };
    for (const auto& [name, code, block, wrong] : ciphers) {
        const ByteString enveloped = theyEnvelope(std::string(name) + " bob.pem");
        const ByteString iv = derContents(derAt(enveloped, {1, 0, 2, 1, 1}));
        ASSERT_EQ(iv.size(), block) << name;
        EXPECT_EQ(open(bob, enveloped), LARK_OK) << name << receiver.error();

        ASSERT_EQ(LARK_CRYPT_GenKeyAndIV(sender, static_cast<unsigned>(code)), LARK_OK);
        const ByteString key = sessionOf(sender).key;
        const std::string keyed = " -binary -secretkey " + std::string(toHex(key).text());
        const ByteString encrypted =
            openssl.bytes("cms -EncryptedData_encrypt -outform DER -in text " + (name + keyed));
        EXPECT_EQ(derContents(derAt(encrypted, {1, 0, 1, 1, 1})).size(), block) << name;

        for (const size_t size : wrong) {
            const ByteString badEnvelope = withIv(enveloped, {1, 0, 2, 1, 1}, iv, size);
            openssl.put("message", badEnvelope);
            EXPECT_NE(openssl.tryRun("cms -decrypt -inform DER -in message -inkey bob.key").status, 0) << name << size;
            EXPECT_EQ(open(bob, badEnvelope), LARK_ERR_DECRYPT) << name << size;
            EXPECT_EQ(content, "") << name << size;

            const ByteString badEncrypted = withIv(encrypted, {1, 0, 1, 1, 1}, iv, size);
            openssl.put("message", badEncrypted);
            EXPECT_NE(openssl.tryRun("cms -EncryptedData_decrypt -inform DER -in message" + keyed).status, 0)
                << name << size;
            Out opened;
            EXPECT_EQ(LARK_CMS_ProcessEncryptedData(receiver, In(key), In(badEncrypted), opened),
                      LARK_ERR_BAD_ENCRYPTED_DATA)
                << name << size;
            EXPECT_EQ(opened, "") << name << size;
        }
    }
}

TEST_F(EnvelopePeer, AKeyIsFoundByItsExtensionOrByItsDigest) {
    const Identity holder = issueCertificate({.extensions = "subjectKeyIdentifier = 0102030405\n"});
    openssl.putIdentity("odd", holder);
    expectWeOpen(holder, "-aes128 -keyid odd.pem");
    expectWeOpen(holder, "-aes128 -keyid bob.pem");
}

TEST_F(EnvelopePeer, TheyOpenAndVerifyASignedDataInAnEnvelope) {
    const Identity& alice = TestPki::alice();
    Out message;
    ASSERT_EQ(LARK_CMS_MakeSignedAndEnvData(sender, LARK_CMS_CONTENT_INFO, In(alice.certificate), In(alice.key),
                                            In(bob.certificate), In(kSecret), LARK_CIPHER_SEED, message),
              LARK_OK);
    openssl.put("signed", tlv(0x30, {derOid("1.2.840.113549.1.7.2"), tlv(0xA0, {theyOpen(bob, message)})}));
    EXPECT_EQ(openssl.bytes("cms -verify -noverify -binary -inform DER -in signed"), kSecret);
}

// OpenSSL's cms command does not know this type.
TEST_F(EnvelopePeer, TheyTakeASignedAndEnvelopedDataApart) {
    const Identity& alice = TestPki::alice();
    Out wrapped;
    ASSERT_EQ(LARK_CMS_MakeSignedAndEnvData(sender, LARK_CMS_PKCS7 | LARK_CMS_CONTENT_INFO, In(alice.certificate),
                                            In(alice.key), In(bob.certificate), In(kSecret), LARK_CIPHER_SEED, wrapped),
              LARK_OK);
    openssl.put("message", wrapped);
    EXPECT_NE(openssl.run("asn1parse -inform DER -in message").find("pkcs7-signedAndEnvelopedData"), std::string::npos);
    EXPECT_NE(openssl.run("pkcs7 -inform DER -in message -print_certs -noout").find("Alice"), std::string::npos);
    // Its digests carry NULL parameters, in the list and in the SignerInfo.
    const std::string printed = openssl.run("pkcs7 -inform DER -in message -print -noout");
    for (const char* field : {"md_algs", "digest_alg"}) {
        EXPECT_THAT(
            printed,
            testing::ContainsRegex(
                field + std::string(R"(:\s+algorithm: sha256 \(2\.16\.840\.1\.101\.3\.4\.2\.1\)\s+parameter: NULL)")));
    }

    const ByteString message = derAt(wrapped, {1, 0});
    const ByteString sha256 = tlv(0x30, {derOid("2.16.840.1.101.3.4.2.1"), hex("0500")});
    EXPECT_EQ(derAt(message, {2}), tlv(0x31, {sha256}));
    EXPECT_EQ(derAt(message, {5, 0, 2}), sha256);
    openssl.put("block", derContents(derAt(message, {1, 0, 3})));
    const ByteString key = toHex(openssl.bytes("pkeyutl -decrypt -inkey bob.key -in block"));
    const ByteString iv = toHex(derContents(derAt(message, {3, 1, 1})));
    const auto decrypt = [&](ByteView element) {
        openssl.put("ciphertext", derContents(element));
        return openssl.bytes(std::string("enc -d -seed-cbc -in ciphertext -K ") + key.c_str() + " -iv " + iv.c_str());
    };
    EXPECT_EQ(decrypt(derAt(message, {3, 2})), kSecret);
    openssl.put("signature", decrypt(derAt(message, {5, 0, 4})));
    openssl.put("public", alice.publicKey());
    EXPECT_EQ(openssl.run("dgst -sha256 -keyform DER -verify public -signature signature text"), "Verified OK\n");
}

TEST_F(EnvelopePeer, EncryptedDataBothWays) {
    for (const auto& [cipher, name] : kCiphers) {
        ASSERT_EQ(LARK_CRYPT_GenKeyAndIV(sender, static_cast<unsigned>(cipher)), LARK_OK);
        const ByteString key = sessionOf(sender).key;
        const std::string keyed = " -binary -secretkey " + std::string(toHex(key).text());
        Out ours;
        ASSERT_EQ(LARK_CMS_MakeEncryptedData(sender, 1, In(kSecret), ours), LARK_OK);
        openssl.put("message", ours);
        EXPECT_EQ(openssl.bytes("cms -EncryptedData_decrypt -inform DER -in message" + keyed), kSecret) << name;

        const ByteString theirs = openssl.bytes("cms -EncryptedData_encrypt -outform DER -in text " + (name + keyed));
        EXPECT_EQ(LARK_CMS_ProcessEncryptedData(receiver, In(key), In(theirs), content), LARK_OK) << name;
        EXPECT_EQ(content, kSecret);
    }
}

/// Their envelope for Bob, with other parts put in by `reshape` (of the EnvelopedData).
class ReshapedEnvelope : public EnvelopePeer {
protected:
    ByteString reshaped(const std::function<ByteString(ByteView)>& reshape) {
        const ByteString theirs = theyEnvelope("-aes128 bob.pem");
        return tlv(0x30, {derAt(theirs, {0}), tlv(0xA0, {reshape(derAt(theirs, {1, 0}))})});
    }

    unsigned recipients(ByteView message) {
        unsigned count = 0;
        EXPECT_EQ(LARK_CMS_GetEnvDataRecipCnt(receiver, In(message), &count), LARK_OK) << receiver.error();
        return count;
    }
};

TEST_F(ReshapedEnvelope, OriginatorInfoAndUnprotectedAttributesAreReadPast) {
    const auto with = [&](ByteView originatorInfo, ByteView unprotectedAttrs) {
        return reshaped([&](ByteView enveloped) {
            const ByteString contentInfo = derAt(enveloped, {2});
            const ByteString later = derReplace(enveloped, {2}, ByteString::concat({contentInfo, unprotectedAttrs}));
            return derReplace(later, {0}, ByteString::concat({derInteger(2), originatorInfo}));
        });
    };
    const ByteString certs = tlv(0xA0, {TestPki::alice().certificate, TestPki::ca().certificate});
    const ByteString crls = tlv(0xA1, {TestPki::caCrl()});
    const ByteString attribute = tlv(0x30, {derOid("1.3.6.1.4.1.32473.2"), tlv(0x31, {tlv(0x0C, {"note"})})});

    const ByteString message = with(tlv(0xA0, {certs, crls}), tlv(0xA1, {attribute}));
    EXPECT_EQ(theyOpen(bob, message), kSecret);
    ASSERT_EQ(open(bob, message), LARK_OK) << receiver.error();
    EXPECT_EQ(content, kSecret);
    EXPECT_EQ(recipients(message), 1U);
    for (const ByteString& alone : {with(tlv(0xA0, {}), {}), with({}, tlv(0xA1, {attribute}))}) {
        EXPECT_EQ(theyOpen(bob, alone), kSecret);
        EXPECT_EQ(open(bob, alone), LARK_OK) << receiver.error();
    }

    const ByteString junk = tlv(0x04, {"junk"});
    const ByteString unknownCert = tlv(0xA5, {junk});
    for (const ByteString& bad : {with(tlv(0xA0, {tlv(0xA0, {unknownCert})}), {}), with({}, tlv(0xA1, {junk}))}) {
        openssl.put("message", bad);
        EXPECT_NE(openssl.tryRun("cms -decrypt -inform DER -in message -inkey bob.key").status, 0);
        EXPECT_EQ(open(bob, bad), LARK_ERR_BAD_ENVELOPED_DATA);
        EXPECT_EQ(content, "");
    }
    unsigned count = 0;
    EXPECT_EQ(LARK_CMS_GetEnvDataRecipCnt(receiver, In(with({}, tlv(0xA1, {junk}))), &count),
              LARK_ERR_BAD_ENVELOPED_DATA);
}

TEST_F(ReshapedEnvelope, AnEnvelopeWithoutItsContentOpensToNothing) {
    const ByteString ours = envelope(bob.certificate, LARK_CMS_CONTENT_INFO);
    ASSERT_EQ(open(bob, ours), LARK_OK);
    for (const ByteString& whole : {ours, reshaped([](ByteView enveloped) { return ByteString(enveloped); })}) {
        const ByteString detached = derReplace(whole, {1, 0, 2, 2}, {});
        openssl.put("message", detached);
        openssl.put("ciphertext", derContents(derAt(whole, {1, 0, 2, 2})));
        EXPECT_EQ(openssl.bytes("cms -decrypt -binary -inform DER -in message -content ciphertext -inkey bob.key"),
                  kSecret);

        const Session before = sessionOf(receiver);
        EXPECT_EQ(open(bob, detached), LARK_ERR_DECRYPT);
        EXPECT_THAT(receiver.error(), testing::HasSubstr("The encrypted content does not exist."));
        EXPECT_EQ(content, "");
        EXPECT_EQ(sessionOf(receiver), before);
        EXPECT_EQ(recipients(detached), 1U);
    }
}

}  // namespace
}  // namespace Halyard::test
