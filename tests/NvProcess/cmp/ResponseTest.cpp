/*
 * Feeds hand-made authority answers to the response processors and checks the returned step, the
 * reported status and what reached the Store. Answer assembles a complete message and protects it
 * with a MAC, a signature or nothing, while the small helpers below build its content. A processor
 * returns 0 when it has handled an answer, even one that refuses the request, so the outcome must
 * be read from m_nPKIStatus; other values name the check that stopped it. Enrolments expect a MAC
 * under the shared code and key updates expect a signature, and many rows differ from a good
 * answer in a single field.
 */
#include "ASN1Pkix/cmp/RPKIBody.h"
#include "Exchange.h"
#include "NvCrypto/NvEncrypt.h"
#include "NvCrypto/NvHash.h"
#include "NvCrypto/NvMac.h"
#include "NvProcess/cmp/PGeneralResProcess.h"
#include "NvProcess/cmp/PInitResProcess.h"
#include "NvProcess/cmp/PKeyRecovResProcess.h"
#include "NvProcess/cmp/PRevocationResProcess.h"
#include "NvProcess/keys/PPrivateKey.h"
#include "NvProcess/keys/PPublicKey.h"
#include "Util/Deployment.h"

namespace Halyard::test {
namespace {

using testing::HasSubstr;

// The leading 00 is the BIT STRING's count of unused bits.
ByteString bits(ByteView octets) {
    return tlv(0x03, {hex("00"), octets});
}

/// An authority's answer, made by hand. As it stands it is one that Store accepts.
struct Answer {
    enum class Protection { None, Mac, Signature };

    u8 type = 0;
    ByteString content = {};
    Protection protection = Protection::Mac;
    ByteString secret = ByteString(kAuthCode);
    // These hex digits become the raw contents of an INTEGER, so a row can claim values that are
    // negative or wider than 32 bits.
    const char* iterations = "01";  ///< what the header claims
    bool hashesOnce = true;         ///< or not at all
    const char* senderNonce = "theirs";
    const char* recipNonce = "ours";

    // For a MAC the parameters are salt, SHA-1 as one-way function, the claimed iteration count
    // and HMAC-SHA1. The count comes from the iterations field and is independent of how often
    // der() really hashes.
    ByteString algorithm() const {
        if (protection == Protection::Signature) return seq({derOid("1.2.840.113549.1.1.11"), hex("0500")});
        return seq({derOid("1.2.840.113533.7.66.13"),
                    seq({tlv(0x04, {"0123456789"}), seq({derOid("1.3.14.3.2.26")}), tlv(0x02, {hex(iterations)}),
                         seq({derOid("1.3.6.1.5.5.8.1.2")})})});
    }

    ByteString der() const {
        // A null text leaves the whole field out, which is how rows test a missing nonce.
        const auto nonce = [](u8 tag, const char* text) { return text ? tlv(tag, {tlv(0x04, {text})}) : ByteString(); };
        const ByteString header =
            seq({derInteger(1), tlv(0x81, {"ca@test"}), tlv(0x81, {" "}), tlv(0xA1, {algorithm()}),
                 nonce(0xA5, senderNonce), nonce(0xA6, recipNonce), tlv(0xA7, {seq({tlv(0x0C, {"alg_info=2048$"})})})});
        const ByteString body = tlv(0xA0 + type, {content});
        // The protection covers header and body wrapped in a SEQUENCE of their own, not the
        // message as it is finally sent.
        ByteString part = seq({header, body});
        if (protection == Protection::None) return part;

        ByteString value;
        if (protection == Protection::Signature) {
            PPrivateKey().genSignature(TestPki::bob().key, {alg::kSha256}, part, value);
        } else {
            // The key starts as the salt followed by the secret and is hashed at most once, so
            // only a claimed count of 1 describes it truthfully.
            ByteString key = ByteString::concat({"0123456789", secret});
            if (hashesOnce) NvHash().DigestData(alg::kSha1, key, key);
            // Only the first 8 octets key the MAC. With hashesOnce off these are "01234567",
            // straight from the salt, so the value no longer depends on the secret. The rows that
            // claim odd iteration counts use this.
            NvMac().GenerateMAC(alg::kHmacSha1, key.view().first(8), part, value);
        }
        return seq({header, body, tlv(0xA0, {bits(value)})});
    }
};
using enum Answer::Protection;

// The two texts show how processors treat a list: the genp processor keeps "one", while the ip and
// rp processors join them to "onetwo".
ByteString status(u64 value) {
    return seq({derInteger(value), seq({tlv(0x0C, {"one"}), tlv(0x0C, {"two"})})});
}

// Encrypts the data under a symmetric key and that key to the recipient: SEED with 16 octets, or
// DES in OFB mode with 8. The key comes from noise(), which a later test calls again with the same
// size to compare the key that was stored.
ByteString encryptedTo(const Identity& recipient, ByteView data, bool seed = false) {
    const ByteString key = noise(seed ? 16 : 8);
    ByteString wrapped, ciphertext;
    PPublicKey().encrypt(recipient.publicKey(), key, wrapped);
    if (seed) NvEncrypt().EncryptData({alg::kSeed}, key, deployment::kEncryptedValueSeedIv, data, ciphertext);
    if (!seed) NvEncrypt().EncryptData({alg::kDes, mode::kOfb}, key, deployment::kEncryptedValueIv, data, ciphertext);
    return seq({tlv(0xA2, {bits(wrapped)}), bits(ciphertext)});
}

ByteString plain(const Identity& identity) {
    return tlv(0xA0, {identity.certificate});
}

// Without a key pair the response has just its id and a granting status, which lets a test offer a
// grant that carries no certificate.
ByteString response(u64 id, ByteView keyPair = {}) {
    return seq({derInteger(id), status(0), keyPair});
}

ByteString certRep(std::initializer_list<ByteView> responses) {
    return seq({seq(responses)});
}

ByteString issued() {
    return certRep({response(0, seq({plain(TestPki::alice())}))});
}

ByteString caCertInfo() {
    return seq({seq({derOid("1.3.6.1.5.5.7.4.1"), TestPki::bob().certificate})});
}

/// Bob signs the answers and is the authority that the caller trusts.
bool isBob(ByteView cert) {
    return cert == TestPki::bob().certificate;
}

// The key is encrypted to Alice's signing certificate, so a Store can open it only with her
// signing key.
ByteString keyForAlice(ByteView key) {
    return tlv(0xA0, {encryptedTo(TestPki::alice(), key)});
}

ByteString recovered(std::initializer_list<ByteView> keyPairs) {
    return seq({status(0), tlv(0xA2, {seq(keyPairs)})});
}

TEST(CmpGenp, IsAcceptedOnlyUnderTheProtectionOfItsExchange) {
    const ByteString publicKey = TestPki::bob().publicKey();
    // The iteration rows claim 0, -1, 2^32 and 100001. Cut to 32 bits, 2^32 would become 0, so the
    // range has to be checked before narrowing. In the update rows the expected protection is a
    // signature, and even a MAC keyed with the authority's public key must fail.
    const struct {
        const char* what;
        bool update;
        Answer answer;
        int step;
        const char* complaint = "";
    } cases[] = {
        {"good", false, {}, 0},
        {"no recipNonce", false, {.recipNonce = nullptr}, 3, "The RecipNonce does not exist."},
        {"replayed", false, {.recipNonce = "ours!"}, 3},
        {"stripped", false, {.protection = None}, 7, "Protection does not exist."},
        {"guessed", false, {.secret = ByteString("guess")}, 7, "mac(10)"},
        {"self-signed", false, {.protection = Signature}, 7, "mac(10)"},
        {"no rounds", false, {.secret = {}, .iterations = "00", .hashesOnce = false}, 7, "pbmParam(5)"},
        {"negative", false, {.secret = {}, .iterations = "FF", .hashesOnce = false}, 7, "pbmParam(5)"},
        {"overlong", false, {.secret = {}, .iterations = "0100000000", .hashesOnce = false}, 7, "pbmParam(5)"},
        {"endless", false, {.iterations = "0186A1"}, 7, "pbmParam(5)"},
        {"signed", true, {.protection = Signature}, 0},
        {"signed without recipNonce", true, {.protection = Signature, .recipNonce = nullptr}, 3},
        {"unsigned", true, {.protection = None}, PGeneralResProcess::kUnsigned, "Protection does not exist."},
        {"under a MAC", true, {}, PGeneralResProcess::kUnverified, "publicKey(12)"},
        {"public key as secret", true, {.secret = publicKey}, 7, "publicKey(12)"},
    };
    // Takes each row by value because type and content are filled in here.
    for (auto each : cases) {
        Store store;
        if (each.update) store.renew(true);
        each.answer.type = RPKIBody::kGenp;
        each.answer.content = caCertInfo();
        PGeneralResProcess processor(store);
        EXPECT_EQ(processor.processGENP(each.answer.der()), each.step) << each.what;
        // Rows without a complaint hold an empty string, which every error chain contains.
        EXPECT_THAT(errorChain(processor), HasSubstr(each.complaint)) << each.what;
    }
}

TEST(CmpGenp, FillsTheStore) {
    Store store;
    store.m_nCACode = 4;
    PGeneralResProcess processor(store);
    // The answer's own nonce, "new", is what the Store must keep as m_bsRecipNonce.
    ASSERT_EQ(processor.processGENP(Answer{.type = 22, .content = caCertInfo(), .senderNonce = "new"}.der()), 0);
    // Must follow processGENP, since it reads the free text taken from the header. That text sets
    // only alg_info, to 2048.
    ASSERT_EQ(processor.parseCaEnvInfo(), 0);
    EXPECT_EQ(store.m_bsRecipientName, "ca@test");
    EXPECT_EQ(store.m_bsRecipNonce, "new");
    EXPECT_EQ(store.m_bsCaEncCert, TestPki::bob().certificate);
    EXPECT_EQ(store.m_bsGenCert, "sign");
    EXPECT_EQ(store.m_nAlgInfo, 2048);
}

TEST(CmpGenp, AnErrorIsARefusalWhateverItsStatus) {
    Store store;
    PGeneralResProcess processor(store);
    // The body claims status 0, yet an error message is reported as status 2. No protection is
    // needed here because the Store is not in a key update.
    ASSERT_EQ(processor.processGENP(Answer{23, seq({status(0)}), None}.der()), 0);
    EXPECT_EQ(processor.m_nPKIStatus, 2);
    EXPECT_EQ(processor.m_bsFreeText, "one");
    // 2^32 cut to 32 bits would be 0, a grant, so it must be refused as out of range.
    EXPECT_EQ(processor.processGENP(Answer{23, seq({status(u64{1} << 32)}), None}.der()), 8);
    EXPECT_EQ(processor.processGENP(Answer{1, issued()}.der()), 9);

    // In a key update only the key of a certificate that the caller trusts makes it one.
    Store update;
    update.renew(true);
    const ByteString refused = seq({status(2)});
    PGeneralResProcess renewal(update, isBob, {TestPki::bob().certificate});
    EXPECT_EQ(renewal.processGENP(Answer{23, refused, None}.der()), PGeneralResProcess::kUnsigned);
    EXPECT_EQ(renewal.processGENP(Answer{23, refused, Mac}.der()), PGeneralResProcess::kUnverified);
    // The signature is the same one that succeeds below. This processor was given neither a trust
    // check nor known certificates, so it cannot accept the key.
    EXPECT_EQ(PGeneralResProcess(update).processGENP(Answer{23, refused, Signature}.der()),
              PGeneralResProcess::kUnverified);
    ASSERT_EQ(renewal.processGENP(Answer{23, refused, Signature}.der()), 0) << errorChain(renewal);
    EXPECT_EQ(renewal.m_nPKIStatus, 2);
}

TEST(CmpGenp, ReadsTheSettings) {
    PCMPCodeBase store;
    PGeneralResProcess processor(store);
    const auto parse = [&](const char* text) {
        processor.m_bsFreeText = text;
        return processor.parseCaEnvInfo();
    };
    EXPECT_EQ(parse(""), 2);
    // Numbers skip a leading space, accept a plus sign and stop at the first other character, so "
    // +3x" is 3. A value runs on from the first equals sign, so "a=b" survives. An index past the
    // count (other3) or with a leading zero (other01) is passed over. The final ssn has no closing
    // dollar sign and sets nothing.
    EXPECT_EQ(parse("alg_name=ECDSA$key_size= +3x$other_cnt=2$other1_gen_cert=a=b$other2_alg_info=99999999999$"
                    "other3_alg_name=x$other01_alg_name=x$signature_algorithm=SHA256withRSA$allow_suspend=$ssn=cut"),
              0);
    // The name ECDSA is turned into ECDH for the km key, as that key is for agreement rather than
    // signing.
    EXPECT_EQ(store.m_bsKmAlgName, "ECDH");
    EXPECT_EQ(store.m_nKmAlgInfo, 3);
    EXPECT_EQ(store.m_nHashAlg, alg::kSha256);
    EXPECT_TRUE(processor.m_bAllowSuspend && store.m_bsIDN.empty());
    // One entry has no equals sign, and the counts are negative, just too large, and too wide for
    // 32 bits.
    for (const char* bad : {"abc$", "other_cnt=-1$", "other_cnt=101$", "other_cnt=99999999999$"})
        EXPECT_EQ(parse(bad), 1) << bad;
    // Checked after the refused texts, so it also shows that they left the earlier count and
    // entries alone.
    ASSERT_EQ(store.otherCertCnt(), 2);
    EXPECT_EQ(store.m_others[0].genCert, "a=b");
    EXPECT_TRUE(store.m_others[0].algName.empty());
    // 99999999999 does not fit in 32 bits and is held at the largest signed value.
    EXPECT_EQ(store.m_others[1].algInfo, 0x7FFFFFFF);
}

TEST(CmpCertRep, ForgeriesStoreNothing) {
    // The expected column is the body type that the caller asked for: 1 for an enrolment, 8 for a
    // key update. The update rows also call renew() first.
    const struct {
        const char* what;
        unsigned expected;
        Answer answer;
        int step;
    } cases[] = {
        {"another exchange", 1, {.type = 1, .senderNonce = "other"}, 2},
        {"no senderNonce", 1, {.type = 1, .senderNonce = nullptr}, 3},
        {"replayed", 1, {.type = 1, .recipNonce = "ourz"}, 4},
        {"no recipNonce", 1, {.type = 1, .recipNonce = nullptr}, 5},
        {"ip in an update", 8, {.type = 1, .secret = {}}, 6},
        {"kup in an enrolment", 1, {.type = 8, .protection = Signature}, 6},
        {"signed ip", 1, {.type = 1, .protection = Signature}, 10},
        {"public key as secret", 8, {.type = 8, .secret = TestPki::bob().publicKey()}, 10},
        {"stripped", 1, {.type = 1, .protection = None}, 11},
    };
    for (auto each : cases) {
        Store store;
        if (each.expected == RPKIBody::kKup) store.renew(true);
        each.answer.content = issued();
        EXPECT_EQ(PInitResProcess(store).processPKIMessage(each.answer.der(), each.expected), each.step) << each.what;
        EXPECT_TRUE(store.m_bsSignCert.empty()) << each.what;
    }

    Store store;
    // The answer below is protected with an equally empty secret, so its MAC would match. A Store
    // without a code must refuse it all the same.
    store.m_bsAuthCode.clear();
    EXPECT_EQ(PInitResProcess(store).processPKIMessage(Answer{1, issued(), Mac, {}}.der(), 1), 10);
    // Exchanges the certificate after signing. The path runs from the body through the list of
    // responses to the first one's certificate, and the signature stays as it was made for the
    // other content.
    const ByteString swapped =
        derReplace(Answer{8, issued(), Signature}.der(), {1, 0, 0, 0, 2, 0}, plain(TestPki::bob()));
    EXPECT_EQ(PInitResProcess(store).processPKIMessage(swapped, 8), 10);
}

TEST(CmpCertRep, EveryRequestedResponseMustCarryItsOwnCertificate) {
    const ByteString pair = seq({plain(TestPki::alice())});
    // Encrypted to Bob instead of Alice, so the response does contain something but no certificate
    // that can be opened.
    const ByteString sealed = seq({tlv(0xA1, {encryptedTo(TestPki::bob(), "certificate")})});
    const ByteString first = response(0, pair);
    // Id 0 is the signing certificate, 1 the km certificate, and 2 the first of the others. With
    // one other requested, id 3 is unknown: it is refused when it brings a certificate and ignored
    // when it brings none. The id 2^32 would pass for 0 if it were cut to 32 bits.
    const std::pair<ByteString, int> cases[] = {
        {certRep({}), 8},
        {certRep({seq({derInteger(0), status(u64{1} << 32), pair})}), 9},
        {certRep({first, seq({derInteger(2), seq({hex("0200")}), pair})}), 16},
        {certRep({response(0)}), 16},
        {certRep({response(0, sealed)}), 16},
        {certRep({first, response(1)}), 17},
        {certRep({first, response(1, sealed)}), 29},
        {certRep({first, response(2)}), 33},
        {certRep({first, response(2, sealed)}), 33},
        {certRep({first, response(3, pair)}), 32},
        {certRep({response(u64{1} << 32, pair)}), 32},
        {certRep({first, response(3)}), 0},
    };
    for (const auto& [content, step] : cases) {
        Store store;
        store.enrol();
        store.setOtherCertCnt(1);
        PInitResProcess processor(store);
        EXPECT_EQ(processor.processPKIMessage(Answer{1, content}.der(), 1), step) << errorChain(processor);
        // A list that fails at a later response must not have stored this certificate or replaced
        // the km key.
        EXPECT_TRUE(store.m_others[0].cert.empty());
        EXPECT_EQ(store.key(&Store::getKmPrivateKeyInfo), TestPki::aliceKm().key);
    }
}

TEST(CmpCertRep, StoresWhatWasIssued) {
    const Identity& km = TestPki::rsa1024();
    const ByteString caPubs = tlv(0xA1, {seq({TestPki::ca().certificate})});
    // The same certificate with an indefinite length. The Store must keep it exactly as received,
    // because re-encoding would change its octets.
    const ByteString ber = indefiniteTlv(0x30, {derContents(TestPki::bob().certificate)});
    for (const bool seed : {false, true}) {
        Store store;
        store.enrol();
        store.m_nCACode = seed ? 3 : 1;
        store.m_ucKmKeyGen = false;
        store.setOtherCertCnt(1);
        // The contents of the private key's OCTET STRING, which is the RSA key without the
        // structure that names its algorithm.
        const ByteString bareKey = derContents(derAt(km.key, {2}));
        // The certificate is encrypted to the very key that travels beside it, so the private key
        // must be opened with Alice's key before the certificate can be read.
        const ByteString kmPair =
            seq({tlv(0xA1, {encryptedTo(km, km.certificate, seed)}), keyForAlice(seed ? km.key : bareKey)});
        const ByteString content = seq({caPubs, seq({response(0, seq({plain(TestPki::alice())})), response(1, kmPair),
                                                     response(2, seq({tlv(0xA0, {ber})}))})});

        PInitResProcess processor(store);
        ASSERT_EQ(processor.processPKIMessage(Answer{1, content}.der(), 1), 0) << errorChain(processor);
        EXPECT_EQ(processor.m_bsStatusText, "Issuing certificate is succeed.");
        EXPECT_EQ(store.m_bsCaPubs, caPubs);
        EXPECT_EQ(store.m_bsSignCert, TestPki::alice().certificate);
        EXPECT_EQ(store.m_bsKmCert, km.certificate);
        EXPECT_EQ(store.m_bsKmCertSymKey, noise(seed ? 16 : 8));
        EXPECT_EQ(store.m_others[0].cert, ber);
        // A bare key has to be wrapped again before it is stored. The rebuilt structure equals the
        // original except that the algorithm has no parameters, which is what replacing {1, 1}
        // with nothing expresses.
        EXPECT_EQ(store.key(&Store::getKmPrivateKeyInfo), seed ? km.key : derReplace(km.key, {1, 1}, {}));
    }
}

TEST(CmpCertRep, GrantedWithModificationsIsARefusal) {
    Store store;
    PInitResProcess processor(store);
    // Status 1 comes with a usable certificate, so the test can show that the certificate is left
    // out of the Store.
    const ByteString content = certRep({seq({derInteger(0), status(1), seq({plain(TestPki::alice())})})});
    ASSERT_EQ(processor.processPKIMessage(Answer{1, content, None}.der(), 1), 0);
    EXPECT_EQ(processor.m_nPKIStatus, 1);
    EXPECT_EQ(processor.m_bsStatusText, "인증서 발급 요청이 다음 오류로 인해 거절되었습니다. : onetwo");
    EXPECT_TRUE(store.m_bsSignCert.empty());

    // A key update's refusal counts only under the genp's key, as its grant does.
    Store update;
    update.renew(true);
    // Stands in for an earlier genp, which would have supplied the key that the answer's signature
    // is checked against.
    update.m_bsCaPubKeyInfo = TestPki::bob().publicKey();
    PInitResProcess renewal(update);
    EXPECT_EQ(renewal.processPKIMessage(Answer{8, content, None}.der(), 8), PInitResProcess::kUnprotected);
    EXPECT_EQ(renewal.processPKIMessage(Answer{8, content, Mac}.der(), 8), PInitResProcess::kUnverified);
    ASSERT_EQ(renewal.processPKIMessage(Answer{8, content, Signature}.der(), 8), 0) << errorChain(renewal);
    EXPECT_EQ(renewal.m_nPKIStatus, 1);
    EXPECT_TRUE(update.m_bsSignCert.empty());
    // So does an error message in its place, which refuses whatever status it claims.
    const ByteString error = seq({status(0)});
    EXPECT_EQ(renewal.processPKIMessage(Answer{23, error, None}.der(), 8), PInitResProcess::kUnprotected);
    EXPECT_EQ(renewal.processPKIMessage(Answer{23, error, Mac}.der(), 8), PInitResProcess::kUnverified);
    ASSERT_EQ(renewal.processPKIMessage(Answer{23, error, Signature}.der(), 8), 0) << errorChain(renewal);
    EXPECT_EQ(renewal.m_nPKIStatus, 2);
    EXPECT_TRUE(update.m_bsSignCert.empty());
}

TEST(CmpRp, AnyRefusalInTheListCounts) {
    Store store;
    PRevocationResProcess processor(store, isBob, {TestPki::bob().certificate});
    const auto process = [&](std::initializer_list<ByteView> statuses) {
        return processor.processRP(Answer{12, seq({seq(statuses)}), Signature}.der());
    };
    // The refusal sits between two grants, so neither the first nor the last status alone would
    // reveal it. The call still returns 0 because the answer itself was in order.
    EXPECT_EQ(process({status(0), status(2), status(0)}), 0);
    EXPECT_EQ(processor.m_nPKIStatus, 2);
    EXPECT_EQ(processor.m_bsStatusText, "인증서 폐지 요청이 다음 오류로 인해 거절되었습니다.. : onetwo");
    EXPECT_EQ(processor.m_statuses, (std::vector{0, 2, 0}));
    // Uses the same processor again, so the status and list of the previous answer must be
    // replaced and not added to.
    EXPECT_EQ(process({status(0), status(0)}), 0);
    EXPECT_EQ(processor.m_nPKIStatus, 0);
    EXPECT_EQ(processor.m_statuses, (std::vector{0, 0}));
    // An error message in place of the rp refuses whatever status it claims, and answers no certificate.
    for (const u64 claimed : {0, 2}) {
        ASSERT_EQ(processor.processRP(Answer{23, seq({status(claimed)}), Signature}.der()), 0) << claimed;
        EXPECT_EQ(processor.m_nPKIStatus, 2);
        EXPECT_TRUE(processor.m_statuses.empty());
    }
    EXPECT_EQ(process({}), 4);
    EXPECT_EQ(process({status(0), status(u64{1} << 32)}), 6);
    // This answer has a MAC, not a signature, yet step 2 is returned: the nonce is compared before
    // the protection is judged.
    EXPECT_EQ(processor.processRP(Answer{.type = 12, .content = seq(), .recipNonce = "other"}.der()), 2);
    EXPECT_EQ(processor.processRP(Answer{1, issued()}.der()), 3);
}

TEST(CmpRp, AGrantOrARefusalCountsOnlyUnderATrustedSignature) {
    const ByteString granted = seq({seq({status(0)})});
    const ByteString bob = TestPki::bob().certificate;
    const ByteString alice = TestPki::alice().certificate;
    // The known column holds the certificates handed to the processor. A signer must be found
    // there or among the message's extra certificates, and must also pass isBob.
    const struct {
        const char* what;
        Answer answer;
        std::vector<ByteString> known;
        int step;
        bool carriesCerts = false;
    } cases[] = {
        {"signed by a known authority", {12, granted, Signature}, {alice, bob}, 0},
        {"with its certificate among the extra ones", {12, granted, Signature}, {}, 0, true},
        {"by an unknown key", {12, granted, Signature}, {alice}, PRevocationResProcess::kUnverified},
        {"unprotected", {12, granted, None}, {bob}, PRevocationResProcess::kUnprotected},
        {"under a MAC", {12, granted, Mac}, {bob}, PRevocationResProcess::kUnverified},
        {"answering no rr", {.type = 12, .content = granted, .protection = Signature, .recipNonce = nullptr}, {bob}, 2},
        {"a refusal", {12, seq({seq({status(2)})}), Signature}, {bob}, 0},
        {"an unprotected refusal", {12, seq({seq({status(2)})}), None}, {bob}, PRevocationResProcess::kUnprotected},
        {"an error message", {23, seq({status(2)}), Signature}, {bob}, 0},
        {"an unprotected error message", {23, seq({status(2)}), None}, {bob}, PRevocationResProcess::kUnprotected},
        {"an error message by an unknown key",
         {23, seq({status(2)}), Signature},
         {alice},
         PRevocationResProcess::kUnverified},
        {"a refusal by an unknown key",
         {12, seq({seq({status(2)})}), Signature},
         {alice},
         PRevocationResProcess::kUnverified},
    };
    for (const auto& each : cases) {
        Store store;
        PRevocationResProcess processor(store, isBob, each.known);
        ByteString der = each.answer.der();
        // The extra certificates follow the protection.
        if (each.carriesCerts) der = seq({derContents(der), tlv(0xA1, {seq({alice, bob})})});
        EXPECT_EQ(processor.processRP(der), each.step) << each.what << errorChain(processor);
        // The signer's certificate is reported only on success and must stay empty after any
        // refusal.
        EXPECT_EQ(processor.m_bsCaCert, each.step == 0 ? bob : ByteString()) << each.what;
    }
    Store store;
    // Bob's certificate is known here, but with no trust check to approve it the signature does
    // not count.
    PRevocationResProcess distrustful(store, {}, {bob});
    EXPECT_EQ(distrustful.processRP(Answer{12, granted, Signature}.der()), PRevocationResProcess::kUnverified);
}

TEST(CmpKrp, DeliversAKeyOnlyUnderTheMac) {
    const Identity& km = TestPki::aliceKm();
    const ByteString pair = seq({tlv(0xA1, {encryptedTo(km, km.certificate)}), keyForAlice(km.key)});
    // A valid signature is refused at the same step as no protection, since a recovered key needs
    // the MAC. The later rows are correctly protected but hold no pair, two pairs, a pair without
    // a private key, and a pair whose private key is empty.
    const std::pair<Answer, int> cases[] = {
        {{10, recovered({pair})}, 0},
        {{1, issued()}, 6},
        {{10, seq({status(u64{1} << 32)})}, 8},
        {{10, recovered({pair}), None}, 9},
        {{10, recovered({pair}), Signature}, 9},
        {{10, seq({status(0)})}, 10},
        {{10, recovered({pair, pair})}, 11},
        {{10, recovered({seq({plain(km)})})}, 13},
        {{10, recovered({seq({plain(km), keyForAlice({})})})}, 15},
    };
    for (const auto& [answer, step] : cases) {
        Store store;
        // Alice's signing key is the one that the recovered key was encrypted to, so it must be in
        // place before processing.
        store.setSignKeyCert(TestPki::alice().key, TestPki::alice().certificate);
        PKeyRecovResProcess processor(store);
        EXPECT_EQ(processor.processKRP(answer.der()), step) << errorChain(processor);
        ByteString key;
        store.getKmPrivateKeyInfo(key);
        // A refused answer must leave both key and certificate empty, even where the pair inside
        // was complete and only the protection was wrong.
        EXPECT_EQ(key, step == 0 ? km.key : ByteString());
        EXPECT_EQ(store.m_bsKmCert, step == 0 ? km.certificate : ByteString());
    }
}

}  // namespace
}  // namespace Halyard::test
