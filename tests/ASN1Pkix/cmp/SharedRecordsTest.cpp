/*
 * Covers the CRMF and CMP records that several messages share: status, free text, encrypted value
 * and proof of possession. Records are built with setters or decoded from hand-made DER, then
 * compared octet by octet. Failures are told apart by step number, which a record keeps in its
 * status. For the proof records `m_ucBitMask` holds the number of the chosen alternative, not a
 * set of flags.
 */
#include "ASN1Pkix/cmp/REncryptedValue.h"
#include "ASN1Pkix/cmp/RPKIStatusInfo.h"
#include "ASN1Pkix/cmp/RProofOfPossession.h"
#include "support/Decoding.h"
#include "support/TestPki.h"

namespace Halyard::test {
namespace {

const ByteString kAlgorithm = tlv(0x30, {derOid("1.2.3")});
const ByteString kBits = hex("030200ee");

TEST(StatusInfo, AnUnreadableStatusIsNeverGranted) {
    // The status must be an INTEGER that fits. The five-octet value 0x0100000002 would come out as
    // 2 if it were cut to 32 bits, so it has to be refused instead.
    expectRefusals<RPKIStatusInfo>({{hex("3003 0a0102"), 4, "m_status(4)"},
                                    {hex("3002 3000"), 4, "m_status(4)"},
                                    {hex("3002 0200"), 4, "m_status(4)"},
                                    {hex("3007 02050100000002"), 4, "m_status(4)"},
                                    {hex("3000"), 2}});
}

TEST(StatusInfo, FailInfoIsItsFirstFourOctets) {
    // The first octet after the unused-bits count becomes the top byte of the result, and octets
    // that are not there count as zero: `00 04` gives 0x00040000. In the last case the fifth
    // octet, 08, is dropped. A BIT STRING with no octets after the count, or without the count
    // itself, gives 0 rather than an error.
    const std::pair<const char*, u32> cases[] = {{"", 0},
                                                 {"0300", 0},
                                                 {"030107", 0},
                                                 {"03020780", 0x80000000},
                                                 {"0303000004", 0x00040000},
                                                 {"0306030102030408", 0x01020304}};
    for (const auto& [bits, failInfo] : cases) {
        EXPECT_EQ(Decoded<RPKIStatusInfo>(tlv(0x30, {derInteger(2), hex(bits)})).getFailInfo(), failInfo) << bits;
    }
}

TEST(FreeText, OnlyUtf8IsConverted) {
    RPKIFreeText texts;
    texts.addEncoded(tlv(0x0C, {hex("41 eab080")}));
    texts.addEncoded(tlv(0x0C, {"가"}));
    texts.addEncoded(derInteger(1));
    bool converted = false;
    EXPECT_EQ(texts.getUTF8String(0), hex("41 eab080"));
    // Passing the flag asks for conversion to UTF-16 in little-endian order: `41` becomes `41 00`,
    // and `ea b0 80`, which is U+AC00, becomes `00 ac`. Without the flag the stored octets come
    // back as they are.
    EXPECT_EQ(texts.getUTF8String(0, &converted), hex("4100 00ac"));
    EXPECT_TRUE(converted);
    EXPECT_EQ(texts.getUTF8String(1, &converted), hex("b0a1"));
    EXPECT_FALSE(converted);
    // The INTEGER was stored without complaint and is refused only when read, with status 2. An
    // index past the end gives status 1.
    texts.getUTF8String(2);
    EXPECT_EQ(texts.status(), 2);
    texts.getUTF8String(3);
    EXPECT_EQ(texts.status(), 1);

    // These sit on the edges of the valid ranges, such as U+0800, U+D7FF just below the
    // surrogates, and U+10FFFF. The last one passes although ff never occurs in UTF-8, because the
    // check ends at the zero octet.
    for (const char* good : {"090a0d7e", "c3a9", "e0a080", "ed9fbf", "f0908080", "f48fbfbf", "4100ff"}) {
        EXPECT_TRUE(RPKIFreeText::checkUTF8(hex(good))) << good;
    }
    // Besides control characters and a stray continuation octet, these are overlong forms
    // (`c080`), a surrogate (`eda080` is U+D800), cut or broken sequences, and a value above
    // U+10FFFF (`f4908080`).
    for (const char* bad : {"0b", "7f", "80", "c080", "e09fbf", "eda080", "eab0", "eab041", "f08fbfbf", "f4908080"}) {
        EXPECT_FALSE(RPKIFreeText::checkUTF8(hex(bad))) << bad;
    }
}

TEST(EncryptedValue, TheKeyIsWrittenExplicitAndReadInEitherForm) {
    REncryptedValue made;
    made.setEncSymmKey(hex("aa"));
    made.setEncValue(hex("ee"));
    EXPECT_EQ(made.toASN1Object(), hex("300a a204030200aa 030200ee"));

    // The first encoding wraps a whole BIT STRING in tag a2, and the second replaces its tag with
    // 82. The record has to remember which form it read, or the second would not encode back to
    // the same octets.
    for (const ByteString& der :
         {made.takeASN1Object(), tlv(0x30, {tlv(0xA1, {kAlgorithm}), hex("820200aa"), kBits})}) {
        Decoded<REncryptedValue> value(der);
        EXPECT_EQ(value.getEncSymmKey(), hex("aa"));
        EXPECT_EQ(value.getEncValue(), hex("ee"));
        EXPECT_EQ(value.toASN1Object(), der);
    }
    expectRefusals<REncryptedValue>({{hex("3003 8401aa"), 15}});
}

TEST(ProofOfPossession, BuildsBothKindsOfProof) {
    RProofOfPossession proof;
    EXPECT_TRUE(proof.toASN1Object().empty());
    EXPECT_EQ(proof.status(), 7);

    RPOPOPrivKey later;
    later.setSubsequentMessage(RPOPOPrivKey::kEncrCert);
    ASSERT_EQ(proof.setKeyEncipherment(later), 0);
    EXPECT_EQ(proof.toASN1Object(), hex("a203 810100"));

    RGeneralName sender;
    sender.setRFC822Name("a@b.kr");
    RPOPOSigningKeyInput input;
    input.setSender(sender);
    input.setPublicKey(TestPki::bob().publicKey());
    Decoded<RPOPOSigningKey> signingKey(tlv(0x30, {kAlgorithm, kBits}));
    ASSERT_EQ(signingKey.setPOPOSigningKeyInput(input), 0);
    ASSERT_EQ(proof.setSignature(signingKey), 0);
    // The key input takes the implicit tag 0 in place of its SEQUENCE tag. The sender inside keeps
    // its own tag 81 under an explicit tag 0, because a GeneralName is a CHOICE and cannot be
    // tagged implicitly.
    const ByteString expected = tlv(0xA0, {tlv(0xA0, {tlv(0x81, {"a@b.kr"})}), TestPki::bob().publicKey()});
    EXPECT_EQ(proof.toASN1Object(), tlv(0xA1, {expected, kAlgorithm, kBits}));
}

TEST(ProofOfPossession, ReadsEveryAlternative) {
    const ByteString withMac = tlv(0xA0, {tlv(0x30, {kAlgorithm, kBits}), TestPki::bob().publicKey()});
    unsigned alternative = 0;
    for (const ByteString& der :
         {hex("8000"), tlv(0xA1, {withMac, kAlgorithm, kBits}), hex("a204 800200aa"), hex("a304 820200aa")}) {
        Decoded<RProofOfPossession> proof(der);
        // The encodings must stay in the order of their tag numbers, 0 to 3, since the counter
        // supplies the expected choice.
        EXPECT_EQ(proof.m_ucBitMask, alternative++);
        EXPECT_EQ(proof.toASN1Object(), der);
    }
    expectRefusals<RProofOfPossession>({{hex("0500"), 8}, {hex("a400"), 8}, {hex("a202 8300"), 5}});
    expectRefusals<RPOPOSigningKeyInput>({{hex("3004 0500 3000"), 8, "in authInfo component."}});
    expectRefusals<RPKMACValue>({{tlv(0x30, {kAlgorithm, hex("0401aa")}), 7, "m_value(7)"}});
}

TEST(ProofOfPossession, AnyClassOfTagChoosesByItsNumber) {
    const struct {
        const char* der;
        unsigned proof, privateKey;  ///< the choice that each record makes
        int proofStep, privateKeyStep;
    } cases[] = {
        {"0000", 0, 0, 2, 2},   {"0101ff", 1, 1, 3, 3},       {"020100", 2, 2, 5, 4}, {"0300", 3, 3, 7, 5},
        {"3000", 16, 16, 8, 5}, {"e2 03 810100", 2, 2, 0, 4}, {"6300", 3, 3, 7, 5},
    };
    // In the last but one, a POPOPrivKey reads `81 01 00` as the content of its dhMAC BIT STRING, whose unused-bits
    // count of 0x81 no BIT STRING has; as the keyEncipherment of a ProofOfPossession it is a subsequentMessage.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.der);
        RProofOfPossession proof;
        EXPECT_EQ(proof.fromASN1Object(hex(c.der)), c.proofStep);
        // The choice is recorded even when decoding fails: `3000` leaves 16, the number of the
        // SEQUENCE tag, with step 8.
        EXPECT_EQ(proof.m_ucBitMask, c.proof);
        RPOPOPrivKey privateKey;
        EXPECT_EQ(privateKey.fromASN1Object(hex(c.der)), c.privateKeyStep);
        EXPECT_EQ(privateKey.m_ucBitMask, c.privateKey);
    }
}

}  // namespace
}  // namespace Halyard::test
