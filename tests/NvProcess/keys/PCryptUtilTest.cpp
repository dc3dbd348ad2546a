/*
 * Pins how PCryptUtil wraps data for a recipient, proves possession of a private key and matches a
 * key with a certificate. Values made by one method are fed to its counterpart, then damaged or
 * paired with the wrong key to fix the return code of each refusal. Those codes tell callers where
 * a call stopped, so renumbering them breaks these tests.
 */
#include "NvProcess/keys/PCryptUtil.h"

#include <gtest/gtest.h>

#include "NvProcess/keys/PPrivateKey.h"
#include "NvProcess/keys/PPublicKey.h"
#include "support/Der.h"
#include "support/TestPki.h"

namespace Halyard::test {
namespace {

// Skips the octet that counts unused bits; the BIT STRING must have at least that octet.
ByteString bitsOf(ByteView bitString) {
    return ByteString(derContents(bitString).view().from(1));
}

TEST(PCryptUtil, AnEncryptedValueOpensWithTheRecipientsKeyAlone) {
    const Identity& recipient = TestPki::bob();
    // The value does not name its cipher, so the reader has to repeat the one it was made with.
    const CipherCodes cipher{alg::kDes, mode::kOfb};
    PCryptUtil util;
    PCryptUtil::Result made, opened;
    ASSERT_EQ(util.makeEncryptedValue(alg::kRandom, alg::kDes, recipient.publicKey(), "8 octets", made), 0);
    // The 8 octets of text already fill a DES block, so padding adds a whole further block: 8 + 8
    // = 16.
    EXPECT_EQ(bitsOf(derAt(made.value, {1})).size(), 16U);
    ASSERT_EQ(util.decryptEncryptedValue(cipher, recipient.key, made.value, opened), 0);
    EXPECT_EQ(opened.value, "8 octets");
    EXPECT_EQ(opened.sessionKey, made.sessionKey);

    // The codes keep four failures apart: an empty sequence gives 1, another holder's key 3, a
    // cipher other than the one used 5, and a value whose wrapped key was replaced by nothing 6.
    EXPECT_EQ(util.decryptEncryptedValue(cipher, recipient.key, hex("30 00"), opened), 1);
    EXPECT_EQ(util.decryptEncryptedValue(cipher, TestPki::alice().key, made.value, opened), 3);
    EXPECT_EQ(util.decryptEncryptedValue({alg::kSeed}, recipient.key, made.value, opened), 5);
    EXPECT_EQ(util.decryptEncryptedValue(cipher, recipient.key, derReplace(made.value, {0}, {}), opened), 6);

    // The key of the call before must not stand in for one that could not be drawn.
    EXPECT_EQ(util.makeEncryptedValue(0, alg::kDes, recipient.publicKey(), "data", made), 1);
    // SEED is refused for making a value, at the same site as an unusable key source.
    EXPECT_EQ(util.makeEncryptedValue(alg::kRandom, alg::kSeed, recipient.publicKey(), "data", made), 1);
    // A whole certificate does not pass for the public key taken from it.
    EXPECT_EQ(util.makeEncryptedValue(alg::kRandom, alg::kDes, recipient.certificate, "data", made), 2);
}

TEST(PCryptUtil, AProofOfPossessionIsTheSameInOneStepOrTwo) {
    const Identity& holder = TestPki::bob();
    const ByteString publicKey = holder.publicKey();
    // These octets occur twice under different tags: as a SEQUENCE (0x30) they are signed, and as
    // [0] (0xA0) they travel in the proof. A verifier must restore the 0x30 before it checks the
    // signature.
    const ByteString input = ByteString::concat({hex("A0 03 81 01 20"), publicKey});
    const ByteString sha1WithRsa = tlv(0x30, {derOid("1.2.840.113549.1.1.5"), hex("05 00")});
    PCryptUtil util;
    ByteString toBeSigned, signature, composed, made;
    // A text that is no signature by this key is turned down with 10, before a real signature is
    // tried below.
    EXPECT_EQ(util.composePOP(publicKey, alg::kSha1, "signature", composed), 10);

    ASSERT_EQ(util.makeTBSDataForPOP(publicKey, {}, toBeSigned), 0);
    EXPECT_EQ(toBeSigned, tlv(0x30, {input}));
    ASSERT_EQ(PPrivateKey().genSignature(holder.key, {alg::kSha1}, toBeSigned, signature), 0);
    EXPECT_EQ(util.composePOP(publicKey, 0, signature, composed), 8);
    ASSERT_EQ(util.composePOP(publicKey, alg::kSha1, signature, composed), 0);
    EXPECT_EQ(composed, tlv(0xA1, {tlv(0xA0, {input}), sha1WithRsa, tlv(0x03, {hex("00"), signature})}));
    ASSERT_EQ(util.makePOP(holder.key, publicKey, {}, made), 0);
    // Equality of octets works because PKCS #1 v1.5 signatures are deterministic; with KCDSA the
    // two proofs would differ.
    EXPECT_EQ(made, composed);

    EXPECT_EQ(util.makePOP(holder.key, "rubbish", {}, made), 7);
    EXPECT_EQ(util.makePOP({}, publicKey, {}, made), 9);
}

TEST(PCryptUtil, AProofOverARequestCarriesNoInput) {
    const Identity& holder = TestPki::kcdsa2048();
    PCryptUtil util;
    ByteString pop;
    // The first proof, which does carry the input, is left in pop so that the second call has
    // something to replace.
    ASSERT_EQ(util.makePOP(holder.key, holder.publicKey(), {}, pop), 0);
    ASSERT_EQ(util.makePOP(holder.key, holder.publicKey(), "request", pop, alg::kSha256), 0);
    // With no input in front, the algorithm is element 0 and the signature element 1; in the proof
    // with input they are elements 1 and 2.
    EXPECT_EQ(derAt(pop, {0, 0}), derOid("1.2.410.200004.1.38"));
    // KCDSA draws a random number for each signature, so the result can be verified but not
    // compared with expected octets.
    EXPECT_EQ(PPublicKey().verifySignature(holder.publicKey(), "request", bitsOf(derAt(pop, {1})), {alg::kSha256}), 0);
}

TEST(PCryptUtil, TellsWhetherAKeyBelongsToACertificate) {
    PCryptUtil util;
    EXPECT_EQ(util.verifyKeyPairsWithCert(TestPki::bob().certificate, TestPki::bob().key), 0);
    EXPECT_EQ(util.verifyKeyPairsWithCert(TestPki::kcdsa2048().certificate, TestPki::kcdsa2048().key), 0);
    EXPECT_EQ(util.verifyKeyPairsWithCert(TestPki::bob().certificate, {}), 1);
    EXPECT_EQ(util.verifyKeyPairsWithCert(TestPki::bob().certificate, TestPki::alice().key), 2);

    // The domain parameters stay those of the certificate and x alone changes, so comparing
    // parameters is not enough to accept a pair.
    const ByteString otherX = derReplace(TestPki::kcdsa2048().key, {2}, tlv(0x04, {derInteger(12345)}));
    EXPECT_NE(util.verifyKeyPairsWithCert(TestPki::kcdsa2048().certificate, otherX), 0);

    // A certificate whose subjectPublicKey holds more than the key, or unused bits, is no holder's: no verifier takes
    // that key. Signers refuse it as they refuse another's key; a certificate that does not decode is told apart.
    for (const Identity* holder : {&TestPki::bob(), &TestPki::kcdsa2048()}) {
        // The contents begin with the unused-bits octet, so they can be put back under tag 0x03 as
        // they are.
        const ByteString key = derContents(derAt(holder->certificate, {0, 6, 1}));
        const ByteString padded = derReplace(holder->certificate, {0, 6, 1}, tlv(0x03, {key, hex("00")}));
        EXPECT_EQ(util.verifyKeyPairsWithCert(padded, holder->key), PCryptUtil::kUnreadablePublicKey);
        ByteString unusedBit = key;
        // Octet 0 is the count of unused bits; 1 claims that the last bit of the key is not part
        // of it.
        unusedBit[0] = 1;
        EXPECT_EQ(util.verifyKeyPairsWithCert(derReplace(holder->certificate, {0, 6, 1}, tlv(0x03, {unusedBit})),
                                              holder->key),
                  PCryptUtil::kUnreadablePublicKey);
        EXPECT_EQ(util.verifyKeyPairsWithCert("not a certificate", holder->key), PCryptUtil::kUnreadableCert);
    }
}

}  // namespace
}  // namespace Halyard::test
