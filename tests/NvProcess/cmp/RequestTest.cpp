/*
 * Builds certificate management requests from a prepared Store and reads the resulting DER back to
 * check it. Each builder (PGeneralMessage, PInitReq, PRevocationReq, PKeyRecovReq, PConfirm) takes
 * its keys, certificates and settings from the Store it is given, so a test sets the Store first,
 * calls the make method, then follows child indexes into the message with derAt. Requests also
 * write back to the Store, which is why some tests inspect it after building. A failed build gives
 * an empty result, and errorChain tells which step refused.
 */
#include "ASN1Pkix/cmp/RCertReqMsg.h"
#include "Exchange.h"
#include "NvProcess/cmp/PConfirm.h"
#include "NvProcess/cmp/PGeneralMessage.h"
#include "NvProcess/cmp/PInitReq.h"
#include "NvProcess/cmp/PKeyRecovReq.h"
#include "NvProcess/cmp/PPKIBody.h"
#include "NvProcess/cmp/PPKIProtection.h"
#include "NvProcess/cmp/PRevocationReq.h"
#include "NvProcess/keys/PCryptUtil.h"
#include "NvProcess/keys/PPublicKey.h"

namespace Halyard::test {
namespace {

using testing::HasSubstr;

// Gives 0 when the protection matches the key. A message that does not parse is recorded as a
// failure, but the check still runs, so look at the first failure reported.
int verify(ByteView der, const ProtectionKey& key) {
    RPKIMessage message;
    EXPECT_EQ(message.fromASN1Object(der), 0);
    return PPKIProtection().verifyPKIProtection(message, key);
}

bool isSignedBy(ByteView der, const Identity& signer) {
    return verify(der, ProtectionKey::publicKeyInfo(signer.publicKey())) == 0;
}

// Path {0, 1} is the serial, which follows the version inside the signed part of the certificate.
// The hex becomes the INTEGER's raw contents, so "FF01" is a negative number in DER and "0085"
// keeps its sign octet. The issuer's signature no longer fits the result.
ByteString withSerial(const Identity& identity, std::string_view serial) {
    return derReplace(identity.certificate, {0, 1}, tlv(0x02, {hex(serial)}));
}

ByteString control(std::string_view number, ByteView value) {
    return seq({derOid("1.3.6.1.5.5.7.5.1." + std::string(number)), value});
}

// Steps over the control's OID into its value and opens that with Bob's private key. The status of
// the decryption is dropped, so a caller learns of a failure only by comparing the returned key.
ByteString archivedKey(ByteView archiveControl) {
    PCryptUtil::Result opened;
    PCryptUtil().decryptEncryptedValue({alg::kDes, mode::kOfb}, TestPki::bob().key, derAt(archiveControl, {1, 0}),
                                       opened);
    return opened.value;
}

TEST(CmpStore, KeepsKeysApartFromKeysThatItNeverHad) {
    PCMPCodeBase store;
    // Starts non-empty so that the later empty() check proves that the getter cleared it.
    ByteString key("stale");
    EXPECT_EQ(store.getKmPrivateKeyInfo(key), 1);
    // An empty private key beside a public one is a known pair: the getter then returns 0 with an
    // empty key, where it returned 1 for a pair that was never set.
    ASSERT_EQ(store.setKmKeyPair({}, "on a token"), 0) << errorChain(store);
    EXPECT_EQ(store.getKmPrivateKeyInfo(key), 0);
    EXPECT_TRUE(key.empty());

    // The bad certificate makes the call fail, yet the key is readable afterwards through the
    // getter for the old signing key.
    EXPECT_EQ(store.setSignKeyCert(TestPki::alice().key, "no certificate"), 2);
    EXPECT_THAT(errorChain(store), HasSubstr("parseSignCert-this(2),PCMPCodeBase::parseSignCert-certUtil(1)"));
    EXPECT_EQ(store.getOldSignPrivateKeyInfo(key), 0);
    EXPECT_EQ(key, TestPki::alice().key);

    ASSERT_EQ(store.setOtherCertCnt(2), 0);
    // With a count of 2 the valid indexes are 0 and 1, so these are the nearest ones outside on
    // either side.
    for (const int index : {-1, 2}) {
        EXPECT_EQ(store.setOtherKeyPair(index, "key", "public"), 1);
        EXPECT_EQ(store.setOldOtherKeyCert(index, "key", "certificate"), 1);
        EXPECT_EQ(store.getOtherPrivateKeyInfo(index, key), 3);
    }
}

TEST(CmpGenm, NamesTheOldCertificateAsEachAuthorityExpects) {
    // The same serial is written in three ways. Code 1 gives lower-case hex without a leading zero
    // octet, so 0085 becomes "85" while 010A stays "010a". Codes 2 and 4 give decimal: 0x010A is
    // 266 and 0x85 is 133. Code 5 takes the octets as text, so 41 42 reads "AB".
    const struct {
        int caCode;
        const char* serial;
        const char* senderKID;
    } cases[] = {{1, "010A", "010a"}, {1, "0085", "85"},  {1, "FF01", "ff01"},
                 {2, "010A", "266"},  {4, "0085", "133"}, {5, "4142", "AB"}};
    for (const auto& each : cases) {
        Store store;
        store.m_nCACode = each.caCode;
        store.setOldSignKeyCert(TestPki::alice().key, withSerial(TestPki::alice(), each.serial));
        const ByteString genm = PGeneralMessage(store).makeGENM();
        EXPECT_EQ(headerField(genm, 2).text(), each.senderKID);
        EXPECT_EQ(headerField(genm, 5).size(), 128u);
        EXPECT_EQ(headerField(genm, 5), store.m_bsSenderNonce);
        // B5 is 0xA0 plus body type 21. Inside is a list with a single entry, which holds only the
        // OID 1.3.6.1.5.5.7.4.1 and no value.
        EXPECT_EQ(derAt(genm, {1}), hex("B50E300C300A06082B06010505070401"));
        EXPECT_TRUE(isSignedBy(genm, TestPki::alice()));
    }

    // Code 3 fails here on a Store that has not been enrolled. The next test builds the same
    // message with code 3 after enrol().
    Store store;
    store.m_nCACode = 3;
    PGeneralMessage builder(store);
    EXPECT_TRUE(builder.makeGENM().empty());
    EXPECT_EQ(errorChain(builder), "PGeneralMessage::makePKIHeaderAndBody-this(1)");
}

TEST(CmpGenm, ChoosesItsMacByTheCaCodeBeforeTheHash) {
    // Codes 3 and 5 stay with SHA-1 as the one-way function although the Store asks for SHA-256.
    // With code 0 the Store's hash picks both the one-way function and the MAC.
    const struct {
        int caCode;
        int hash;
        const char* owf;
        const char* mac;
        bool fixedSalt;
    } cases[] = {
        {3, alg::kSha256, "1.3.14.3.2.26", "1.3.14.3.2.10", true},
        {5, alg::kSha256, "1.3.14.3.2.26", "1.3.6.1.5.5.8.1.2", false},
        {0, alg::kSha1, "1.3.14.3.2.26", "1.3.6.1.5.5.8.1.2", false},
        {0, alg::kSha256, "2.16.840.1.101.3.4.2.1", "1.2.840.113549.2.9", false},
    };
    for (const auto& each : cases) {
        Store store;
        store.enrol();
        store.m_nCACode = each.caCode;
        store.m_nHashAlg = each.hash;
        PGeneralMessage builder(store);
        // The path goes through the header to its fifth element, past the explicit tag, to the
        // parameters of the protection algorithm: salt, one-way function, iteration count (020102,
        // so 2) and MAC.
        const ByteString parameters = derAt(builder.makeGENM(), {0, 4, 0, 1});
        EXPECT_EQ(derAt(parameters, {1}), seq({derOid(each.owf)})) << each.caCode;
        EXPECT_EQ(derAt(parameters, {2}), hex("020102")) << each.caCode;
        EXPECT_EQ(derAt(parameters, {3}), seq({derOid(each.mac)})) << each.caCode;
        EXPECT_EQ(derAt(parameters, {0}) == tlv(0x04, {"plumetarix"}), each.fixedSalt) << each.caCode;
        // A second build repeats the parameters only where the salt is fixed. Elsewhere a fresh
        // salt must make them differ.
        EXPECT_EQ(derAt(builder.makeGENM(), {0, 4, 0, 1}) == parameters, each.fixedSalt) << each.caCode;
    }

    Store store;
    store.enrol();
    store.m_nHashAlg = alg::kMd5;
    PGeneralMessage builder(store);
    EXPECT_TRUE(builder.makeGENM().empty());
    EXPECT_THAT(errorChain(builder), HasSubstr("hashAlg(9),Not supported hashAlg."));
}

TEST(CmpIr, RequestsEachCertificateWithItsProof) {
    Store store;
    store.enrol();
    store.m_ucTokenKeyGen = store.m_ucKmKeyBackup = true;
    store.m_bsIDN = "1234561234567";
    store.m_bsRandomNum = noise(20);
    store.m_bsCaEncCert = TestPki::bob().certificate;
    store.setOtherCertCnt(1);
    store.m_others[0].algName = "RSA";
    store.m_others[0].algInfo = 1024;
    const ByteString ir = PInitReq(store).makeIR();

    EXPECT_EQ(verify(ir, ProtectionKey::secret(kAuthCode)), 0);
    // The sender is a mail name of one space (81 01 20), and the recipient below is a directory
    // name with no entries (A4 02 30 00).
    EXPECT_EQ(derAt(ir, {0, 1}), hex("810120"));
    EXPECT_EQ(derAt(ir, {0, 2}), hex("A4023000"));
    EXPECT_EQ(headerField(ir, 2), "4711");
    EXPECT_EQ(headerField(ir, 6), "theirs");
    const std::vector<ByteString> requests = derChildren(derAt(ir, {1, 0}));
    ASSERT_EQ(requests.size(), 3u);

    // The template holds nothing but the public key. Tag A6 replaces the key's own SEQUENCE tag,
    // hence derContents.
    EXPECT_EQ(derAt(requests[0], {0}), seq({derInteger(0), seq({tlv(0xA6, {derContents(store.m_bsSignPubKeyInfo)})})}));
    EXPECT_EQ(derAt(requests[0], {2, 0, 0}), derOid("1.2.410.200004.10.1.1.2"));
    EXPECT_EQ(derAt(requests[0], {2, 1}), seq({derOid("1.2.410.200004.10.1.2"), hex("0500")}));
    // Bob's key can open the archived key because his certificate was set as m_bsCaEncCert above.
    EXPECT_EQ(archivedKey(derAt(requests[1], {0, 2, 0})), TestPki::aliceKm().key);

    EXPECT_EQ(derAt(requests[2], {0, 0}), derInteger(2));
    // The test gave only a name and a size, so makeIR itself must have generated this pair and
    // left the public key in the Store. The proof signs the DER of the request part alone.
    EXPECT_EQ(PPublicKey().verifySignature(store.m_others[0].pubKeyInfo, derAt(requests[2], {0}),
                                           bitsAt(requests[2], {1, 1}), {}),
              0);
}

TEST(CmpIr, AsksForTheKmKeyOrDefersItsProof) {
    Store store;
    store.enrol();
    store.m_nCACode = 3;
    // This is the second request's proof. A2 marks a key encipherment key, and the inner value 0
    // asks for the certificate in encrypted form, so that opening it becomes the proof.
    EXPECT_EQ(derAt(PInitReq(store).makeIR(), {1, 0, 1, 1}), hex("A203810100"));
    store.m_ucKmKeyGen = false;
    // With m_ucKmKeyGen off the request has an empty template and no proof. Control 6 carries the
    // signing public key instead.
    EXPECT_EQ(derAt(PInitReq(store).makeIR(), {1, 0, 1}),
              seq({seq({derInteger(1), seq(), seq({control("6", store.m_bsSignPubKeyInfo)})})}));
}

TEST(CmpIr, RefusesAlgorithmsThatItCannotGenerate) {
    // Names are compared by case, so "rsa" fails where "RSA" would pass. The last row gets as far
    // as key generation and fails there, which its complaint shows.
    const struct {
        const char* name;
        int size;
        const char* complaint;
    } cases[] = {
        {"rsa", 2048, "m_bsAlgName(5),rsa Algorithm is not supported."},
        {"RSA", 3072, "m_nAlgInfo(1),Key size 3072 RSA Algorithm"},
        {"KCDSA", 512, "m_nAlgInfo(4),Key size 512 KCDSA Algorithm"},
        {"ECDSA", 3, "m_pCMPCodeBase(2),PCMPCodeBase::generateSignKeyPair-genKeyPair(1)"},
    };
    for (const auto& each : cases) {
        Store store;
        store.m_bsAlgName = each.name;
        store.m_nAlgInfo = each.size;
        PInitReq builder(store);
        EXPECT_TRUE(builder.makeIR().empty());
        EXPECT_EQ(builder.status(), 1);
        EXPECT_THAT(errorChain(builder), HasSubstr(each.complaint));
    }
}

TEST(CmpKur, NeverArchivesAKeyThatIsOnAToken) {
    Store store;
    store.renew(false);
    store.setOldKmKeyCert({}, TestPki::aliceKm().certificate);
    store.setKmKeyPair({}, TestPki::aliceKm().publicKey());
    store.m_ucKmKeyBackup = true;
    for (const bool weGenerate : {false, true}) {
        store.m_ucKmKeyGen = weGenerate;
        RCertReqMsg request;
        // Backup needs a private key to archive, and the Store has only empty ones. Both settings
        // must fail, each at its own step.
        EXPECT_EQ(PPKIBody().composeKmKeyGen(request, store, RPKIBody::kKur, hex("8000")), weGenerate ? 19 : 9);
    }
}

TEST(CmpKur, KeepsEveryOldKeyWhoeverMadeIt) {
    for (const bool weGenerate : {false, true}) {
        Store store;
        store.renew(false);
        store.m_ucKmKeyGen = weGenerate;
        store.setOtherCertCnt(1);
        store.m_others[0].algName = "RSA";
        store.m_others[0].algInfo = 1024;
        // The changed serial sets this old certificate apart from the other two, whose serials are
        // 1001 and 1002.
        store.setOldOtherKeyCert(0, TestPki::rsa1024().key, withSerial(TestPki::rsa1024(), "FF01"));
        const ByteString kur = PInitReq(store).makeKUR();

        EXPECT_TRUE(isSignedBy(kur, TestPki::alice()));
        EXPECT_TRUE(headerField(kur, 2).empty());
        // After the build the Store still hands out the keys that belong to the old certificates,
        // with either setting of m_ucKmKeyGen.
        EXPECT_EQ(store.key(&Store::getSignPrivateKeyInfo), TestPki::alice().key);
        EXPECT_EQ(store.key(&Store::getKmPrivateKeyInfo), TestPki::aliceKm().key);
        ByteString otherKey;
        store.getOtherPrivateKeyInfo(0, otherKey);
        EXPECT_EQ(otherKey, TestPki::rsa1024().key);

        // Walks to the first control of each request, whose value ends in the serial of the
        // certificate being replaced.
        EXPECT_EQ(derAt(kur, {1, 0, 0, 0, 2, 0, 1, 1}), hex("0202 1001"));
        EXPECT_EQ(derAt(kur, {1, 0, 1, 0, 2, 0, 1, 1}), hex("0202 1002"));
        EXPECT_EQ(derAt(kur, {1, 0, 2, 0, 2, 0, 1, 1}), hex("0202 FF01"));
        if (!weGenerate) {
            EXPECT_EQ(archivedKey(derAt(kur, {1, 0, 1, 0, 2, 2})), TestPki::aliceKm().key);
        }
    }
}

TEST(CmpKur, TakesASignatureMadeElsewhere) {
    Store store;
    store.renew(true);
    PInitReq builder(store);
    // composeMSG needs makeKUR_ProtectedPart to have run on the same builder. A new builder over
    // the same Store has no part to complete.
    EXPECT_TRUE(PInitReq(store).composeMSG("too early").empty());
    const ByteString part = builder.makeKUR_ProtectedPart();
    // derContents strips the outer SEQUENCE, so header and body become the message's first two
    // elements and the signature follows as a BIT STROKE with no unused bits.
    EXPECT_EQ(builder.composeMSG("signed"), seq({derContents(part), tlv(0xA0, {tlv(0x03, {hex("00"), "signed"})})}));
    EXPECT_NE(store.key(&Store::getSignPrivateKeyInfo), store.key(&Store::getKmPrivateKeyInfo));
    EXPECT_EQ(store.key(&Store::getOldSignPrivateKeyInfo), TestPki::alice().key);
}

TEST(CmpRr, NamesEachCertificateBySignedSerial) {
    Store store;
    store.setSignKeyCert(TestPki::alice().key, withSerial(TestPki::alice(), "FF01"));
    store.setKmKeyCert(TestPki::kcdsa1024().key, withSerial(TestPki::kcdsa1024(), "00FF"));
    store.setOtherCertCnt(1);
    store.m_others[0].cert = TestPki::bob().certificate;
    // The serial goes in octet for octet under tag 81. The reason 0x4000 has its second-highest
    // bit set; as a BIT STRING that is 40 with 6 unused bits, giving 03 02 06 40.
    const auto details = [](const char* serial) { return seq({seq({tlv(0x81, {hex(serial)})}), hex("03020640")}); };

    PRevocationReq builder(store);
    EXPECT_TRUE(builder.makrRR().empty()) << "no reason given";
    builder.m_nReasonFlags = 0x4000;
    ByteString rr = builder.makrRR();
    EXPECT_EQ(derAt(rr, {1}), tlv(0xAB, {seq({details("FF01"), details("00FF"), details("1003")})}));
    EXPECT_TRUE(isSignedBy(rr, TestPki::alice()));

    // A KCDSA key cannot sign without its own certificate.
    store.m_bsGenCert = "km";
    rr = builder.makrRR();
    // The KCDSA certificate now signs, and the signing certificate with serial FF01 drops out of
    // the list.
    EXPECT_EQ(derAt(rr, {1}), tlv(0xAB, {seq({details("00FF"), details("1003")})}));
    EXPECT_TRUE(isSignedBy(rr, TestPki::kcdsa1024()));
}

TEST(CmpKrr, IgnoresTheCaCodeInChoosingItsMac) {
    Store store;
    store.enrol();
    store.m_nCACode = 1;
    PKeyRecovReq builder(store);
    const ByteString krr = builder.makeKRR();
    EXPECT_EQ(derAt(krr, {1})[0], 0xA9);
    EXPECT_EQ(derChildren(derAt(krr, {1, 0})).size(), 1u);
    EXPECT_EQ(derAt(krr, {0, 4, 0, 1, 3, 0}), derOid("1.3.6.1.5.5.8.1.2"));
    // Field 1 holds the protection algorithm with its salt, so two builds must differ.
    EXPECT_NE(headerField(krr, 1), headerField(builder.makeKRR(), 1));
    store.m_nHashAlg = alg::kSha512;
    EXPECT_TRUE(builder.makeKRR().empty());
    EXPECT_EQ(builder.status(), 4);
}

TEST(CmpConfirm, ProvesThatAnEncryptedCertificateWasOpened) {
    Store store;
    store.enrol();
    PConfirm builder(store);
    EXPECT_EQ(derAt(builder.makeConfirm(false), {1}), hex("B3020500"));
    EXPECT_EQ(verify(builder.makeConfirm(false), ProtectionKey::secret(kAuthCode)), 0);
    // The octets 00 AB serve as the MAC secret in their lower-case hex form, the text "00ab", in
    // place of the authentication code.
    store.m_bsKmCertSymKey = hex("00AB");
    EXPECT_EQ(verify(builder.makeConfirm(false), ProtectionKey::secret("00ab")), 0);
    // Passing true asks for a signature, which fails until renew() has supplied a signing key.
    EXPECT_TRUE(builder.makeConfirm(true).empty());
    EXPECT_THAT(errorChain(builder), HasSubstr("certUtil(5)"));
    store.renew(true);
    EXPECT_TRUE(isSignedBy(builder.makeConfirm(true), TestPki::alice()));
}

TEST(CmpTemplate, ReadsAndWritesBackAValidity) {
    // One date is a UTCTime and the other a GeneralizedTime, so the round trip also shows that
    // each keeps its own type.
    const ByteString validity = seq({tlv(0x17, {"200101000000Z"}), tlv(0x18, {"20500101000000Z"})});
    const ByteString written = seq({tlv(0xA4, {tlv(0xA0, {derAt(validity, {0})}), tlv(0xA1, {derAt(validity, {1})})})});
    RCertTemplate read;
    ASSERT_EQ(read.fromASN1Object(written), 0);
    EXPECT_EQ(read.toASN1Object(), written);
}

}  // namespace
}  // namespace Halyard::test
