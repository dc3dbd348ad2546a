/*
 * Exercises the wrapping of content keys under a shared key, the recipient entries of enveloped
 * messages and the cipher settings that the builders accept. Wrapped keys come from a fixed vector
 * or from wrap(), and envelopeForBob() supplies a complete message whose recipient entry a test
 * can replace by its DER path. Builders and readers return zero or the number of the step that
 * failed, so the expectations pin the step, and errorChain() supplies the text where the cause
 * matters too.
 */
#include <gmock/gmock.h>

#include <algorithm>

#include "NvCrypto/NvEncrypt.h"
#include "NvCrypto/NvHash.h"
#include "NvProcess/cms/PEncryptedData.h"
#include "NvProcess/cms/PEnvelopedData.h"
#include "NvProcess/cms/PEnvelopedDataProcess.h"
#include "NvProcess/cms/PKEKAlgorithm.h"
#include "NvProcess/keys/PPrivateKey.h"
#include "support/Bytes.h"
#include "support/Der.h"
#include "support/ErrorChain.h"
#include "support/TestPki.h"

namespace Halyard::test {
namespace {

using testing::HasSubstr;

// RFC 3217, 3.4.
const ByteString kKek = hex("255e0d1c07b646df b3134cc843ba8aa7 1f025b7c0838251f");
const ByteString kKey = hex("2923bf85e06dd6ae 529149f1f1bae9ea b3a7da3d860d3e98");
// Forty octets, laid out as in wrap(): 8 of IV, 24 of key and 8 of checksum.
const ByteString kWrapped = hex("690107618ef092b3 b48ca1796b234ae9 fa33ebb415960403 7db5d6a84eb3aac2 768c632775a467d4");

// Wraps a payload that the caller has laid out, sound or not, and always gives it a right
// checksum, so that a refusal must come from the payload. The checksum is the first 8 octets of
// the SHA-1 digest. Padding is off, so the payload has to fill whole blocks of 8 octets.
ByteString wrap(int cipher, ByteView payload) {
    const CipherCodes codes{cipher, mode::kCbc, padding::kNone};
    const ByteString iv = noise(8);
    ByteString digest, wrapped;
    NvHash().DigestData(alg::kSha1, payload, digest);
    NvEncrypt().EncryptData(codes, kKek, iv, ByteString::concat({payload, digest.view().first(8)}), wrapped);
    wrapped = ByteString::concat({iv, wrapped});
    // The first IV is put in front and the whole reversed before the second pass, whose IV is
    // fixed and so need not travel with the key.
    std::reverse(wrapped.data(), wrapped.data() + wrapped.size());
    NvEncrypt().EncryptData(codes, kKek, hex("4adda22c79e82105"), wrapped, wrapped);
    return wrapped;
}

ByteString envelopeForBob(PEnvelopedData& builder) {
    builder.m_bsContent = "content";
    ByteString message;
    EXPECT_EQ(builder.addRecipient(TestPki::bob().certificate), 0);
    EXPECT_EQ(builder.makeEnvelopedData(message), 0) << errorChain(builder);
    return message;
}

TEST(KeyWrap, UnwrapsOnlyWhatIsSound) {
    PKEKAlgorithm kek(kKek);
    ByteString key;
    // Without its first 8 octets the vector is 32 long, not 40, and fails on its length before
    // anything is decrypted.
    EXPECT_EQ(kek.unwrapTripleDESKey(kWrapped.view().from(8), key), 1);
    EXPECT_EQ(PKEKAlgorithm(noise(16)).unwrapTripleDESKey(kWrapped, key), 2);
    EXPECT_EQ(kek.unwrapTripleDESKey(noise(40), key), 4);
    // The checksum is right here, unlike in the noise above, so it is the key itself that is
    // refused, with a number of its own.
    EXPECT_EQ(kek.unwrapTripleDESKey(wrap(alg::kTripleDes, ByteString::zeros(24)), key), 5);
    // The least RC2 form is 24 octets: IV, one payload block and checksum. 0, 8 and 16 fall short
    // of it, and 28 is not whole blocks.
    for (const size_t size : {0, 8, 16, 28}) EXPECT_EQ(kek.unwrapRC2Key(noise(size), key), 1);
    EXPECT_EQ(kek.unwrapRC2Key(noise(40), key), 5);
    // The first octet is the key's length. 00 names no key, 08 claims one octet more than the
    // seven that follow, and 07 leaves a whole block of 8 as filler, where at most 7 are ever
    // needed.
    for (const char* payload : {"00 01020304050607", "08 01020304050607", "07 01020304050607 0000000000000000"}) {
        EXPECT_EQ(kek.unwrapRC2Key(wrap(alg::kRc2_40, hex(payload)), key), 6) << payload;
    }
    EXPECT_TRUE(key.empty());

    EXPECT_EQ(kek.unwrapTripleDESKey(kWrapped, key), 0);
    EXPECT_EQ(key, kKey);
    // 1 + 5 + 2 = 8: length, key and filler. The filler is dropped whatever it holds.
    EXPECT_EQ(kek.unwrapRC2Key(wrap(alg::kRc2_40, hex("05 0102030405 AABB")), key), 0);
    EXPECT_EQ(key, hex("0102030405"));
}

TEST(Recipients, ASharedKeyOpensTheMessage) {
    PEnvelopedData builder;
    // The content key has to be kKey, since that is the key inside kWrapped and the entry put in
    // by open() must lead to it.
    static_cast<ContentCipher&>(builder) = {alg::kTripleDes, mode::kCbc, kKey, noise(8)};
    const ByteString message = envelopeForBob(builder);
    // Puts a shared-key entry in place of Bob's and reads the message, giving the content or else
    // the error chain, so that one string tells either result.
    const auto open = [&](u64 version, ByteView id, ByteView algorithm, ByteView wrapped) {
        const ByteString recipient = tlv(
            0xA2, {derInteger(version), tlv(0x30, {tlv(0x04, {id})}), tlv(0x30, {algorithm}), tlv(0x04, {wrapped})});
        const ByteString shared = derReplace(message, {1, 0}, recipient);
        PEnvelopedDataProcess reader;
        reader.m_bsKEKId = "ours";
        reader.m_bsKEK = kKek;
        ByteString content;
        const bool opened = reader.parseEnvelopedData(shared) == 0 && reader.getContent(content) == 0;
        return opened ? std::string(content.text()) : errorChain(reader);
    };
    const ByteString tripleDes = derOid("1.2.840.113549.1.9.16.3.6");
    const auto rc2 = [](u64 version) {
        return ByteString::concat({derOid("1.2.840.113549.1.9.16.3.7"), derInteger(version)});
    };
    EXPECT_EQ(open(4, "ours", tripleDes, kWrapped), "content");
    // Hex 18 is 24, the length of kKey, and 1 + 24 + 7 makes 32 octets, four whole blocks.
    EXPECT_EQ(open(4, "ours", rc2(160), wrap(alg::kRc2_40, ByteString::concat({hex("18"), kKey, noise(7)}))),
              "content");
    EXPECT_THAT(open(4, "other", tripleDes, kWrapped), HasSubstr("(4106)"));
    EXPECT_THAT(open(2, "ours", tripleDes, kWrapped), HasSubstr("version must be 4."));
    // An entry for another key is passed over whatever its version, and so is one without an identifier.
    EXPECT_THAT(open(2, "other", tripleDes, kWrapped), HasSubstr("(4106)"));
    EXPECT_THAT(open(4, "", tripleDes, kWrapped), HasSubstr("(4106)"));
    EXPECT_THAT(open(4, "ours", rc2(58), kWrapped), HasSubstr("lRC2Version(58) is not supported."));
    EXPECT_THAT(open(4, "ours", derOid("1.2.3"), kWrapped), HasSubstr("Unknown Key encryption algorithm."));
}

TEST(Recipients, TheKeyMayBeDecryptedElsewhere) {
    PEnvelopedData builder;
    const ByteString message = envelopeForBob(builder);
    EXPECT_EQ(derAt(message, {0}), derInteger(2)) << "named by key identifier";
    EXPECT_EQ(derAt(message, {1, 0, 0}), derInteger(2));

    PEnvelopedDataProcess reader;
    // The reader knows whose entry to look for but holds no private key, so parsing succeeds and
    // leaves the encrypted key in m_bsEncryptedKey.
    ASSERT_EQ(reader.setRecipientIdentifier(TestPki::bob().certificate, {}), 0);
    ASSERT_EQ(reader.parseEnvelopedData(message), 0);
    // Without a key the content goes on under the block's decoy: its padding fails, or about once in 256 passes on
    // garbage.
    ByteString content;
    if (const int site = reader.getContent(content); site == 0) {
        EXPECT_NE(content, "content");
    } else {
        EXPECT_EQ(site, 2);
    }
    // Once the key has been decrypted outside the reader and stored in m_bsKey, getContent() works
    // without a second parse.
    ASSERT_EQ(PPrivateKey().decrypt(TestPki::bob().key, reader.m_bsEncryptedKey, reader.m_bsKey), 0);
    EXPECT_EQ(reader.getContent(content), 0);
    EXPECT_EQ(content, "content");
}

TEST(Recipients, OnlyKeyTransportWithAKnownCipherIsBuilt) {
    const ByteView cert = TestPki::bob().certificate;
    PEnvelopedData builder;
    builder.m_nSymmetricAlg = alg::kRsa2048;
    EXPECT_EQ(builder.addRecipient(cert), 1);
    builder.m_nSymmetricAlg = alg::kTwoKeyTripleDes;
    // The certificate stays the same, so the type alone decides. Type 1 is accepted and leaves the
    // builder with a recipient for the last step.
    for (const auto& [type, site] : {std::pair{2u, 12}, {3u, 2}, {0u, 13}, {1u, 0}}) {
        builder.m_nRecipientType = type;
        EXPECT_EQ(builder.addRecipient(cert), site);
    }
    ByteString message;
    // Two-key Triple DES got past addRecipient(), where an RSA algorithm did not, and is refused
    // only when the message is built.
    EXPECT_EQ(builder.makeEnvelopedData(message), 6);
}

TEST(ContentCiphers, AModeIsNeverLabelledAsAnother) {
    for (const int cipher : {alg::kTripleDes, alg::kRc2_40}) {
        PEncryptedData builder;
        static_cast<ContentCipher&>(builder) = {cipher, mode::kOfb, kKey, noise(8)};
        ByteString message;
        EXPECT_EQ(builder.makeEncryptedData(message), 5);
        EXPECT_EQ(errorChain(builder), "PEncryptedData::makeEncryptedData-algUtil(5),The nMode(6) is not supported.");
    }
}

// The engine would use the first octets of either, and write a message that other readers refuse.
TEST(ContentCiphers, AKeyOrIvOfAnotherLengthIsRefused) {
    // SEED in CBC mode takes 16 octets of key and of IV, and the next three rows change one size
    // at a time. ECB uses no IV, so an empty one is right. AES-256 needs a key of 32 octets and
    // gets 24.
    const std::pair<ContentCipher, int> cases[] = {
        {{alg::kSeed, mode::kCbc, noise(16), noise(16)}, 0},
        {{alg::kSeed, mode::kCbc, noise(17), noise(16)}, 7},
        {{alg::kSeed, mode::kCbc, noise(16), noise(32)}, 7},
        {{alg::kSeed, mode::kCbc, noise(16), noise(8)}, 7},
        {{alg::kSeed, mode::kEcb, noise(16), {}}, 0},
        {{alg::kAes256, mode::kCbc, noise(24), noise(16)}, 7},
        {{alg::kTripleDes, mode::kCbc, noise(24), noise(8)}, 0},
    };
    for (const auto& [cipher, site] : cases) {
        PEncryptedData builder;
        static_cast<ContentCipher&>(builder) = cipher;
        builder.m_bsContent = "content";
        ByteString message;
        EXPECT_EQ(builder.makeEncryptedData(message), site) << cipher.m_bsKey.size() << "/" << cipher.m_bsIV.size();
        if (site != 0) {
            EXPECT_THAT(errorChain(builder), HasSubstr("does not suit the cipher."));
        }
    }
}

}  // namespace
}  // namespace Halyard::test
