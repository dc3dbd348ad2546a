/*
 * Sets our CMP messages against OpenSSL in both directions. In one, OpenSSL's mock server answers
 * its own client, and our processors read and verify the answer with a store made to look as if it
 * had sent the request. In the other, our requests are built from the store, and OpenSSL parses
 * them, verifies their signatures or computes their MACs again. Protection covers the header and
 * body joined in one SEQUENCE, which protectedPartOf rebuilds, so each check runs over exactly
 * those octets.
 */
#include "Exchange.h"
#include "NvProcess/cmp/PConfirm.h"
#include "NvProcess/cmp/PGeneralMessage.h"
#include "NvProcess/cmp/PGeneralResProcess.h"
#include "NvProcess/cmp/PInitReq.h"
#include "NvProcess/cmp/PInitResProcess.h"
#include "NvProcess/cmp/PKeyRecovReq.h"
#include "NvProcess/cmp/PPKIProtection.h"
#include "NvProcess/cmp/PRevocationReq.h"
#include "NvProcess/cmp/PRevocationResProcess.h"
#include "Util/Deployment.h"
#include "support/peers/OpenSsl.h"

namespace Halyard::test {
namespace {

using testing::HasSubstr;

class CmpPeer : public testing::Test {
protected:
    /// What OpenSSL's own server answers its client, with the store set to have asked for it.
    ByteString answerTo(const std::string& command) {
        // The identities come first, because the command refers to them by file name. Bob signs as
        // the server, and Alice's certificate is the one handed out.
        openssl.putIdentity("alice", TestPki::alice());
        openssl.putIdentity("bob", TestPki::bob());
        openssl.run(
            "cmp -config '' -use_mock_srv -srv_cert bob.pem -srv_key bob.key -rsp_cert alice.pem -rsp_capubs bob.pem "
            "-srv_trusted alice.pem -srvcert bob.pem -cert alice.pem -key alice.key -unprotected_requests "
            "-accept_unprotected -rspout answer -cmd " +
            command);
        ByteString answer = openssl.get("answer");
        // Field 6 is the recipNonce, in which the server repeats the nonce of its client. Storing
        // it as our own sender nonce lets the answer pass as one to our request.
        store.m_bsSenderNonce = headerField(answer, 6);
        store.m_bsRecipNonce.clear();
        return answer;
    }

    void expectSignature(const std::string& hash, const Identity& signer, ByteView data, ByteView signature) {
        openssl.put("key", toPem("PUBLIC KEY", signer.publicKey()));
        openssl.put("data", data);
        openssl.put("signature", signature);
        EXPECT_EQ(openssl.tryRun("dgst -" + hash + " -verify key -signature signature data").status, 0);
    }

    /// In hexadecimal.
    std::string macKey(const std::string& hash, ByteView salt) {
        // The salt comes before the secret, and the order matters because the hash covers both.
        // Two rounds of hashing follow, and the first 8 octets are the key.
        openssl.put("digest", ByteString::concat({salt, kAuthCode}));
        // The argument is worked out before put runs, so each round hashes the old file and then
        // overwrites it.
        for (int round = 0; round < 2; ++round)
            openssl.put("digest", openssl.bytes("dgst -binary -" + hash + " digest"));
        return toHex(openssl.get("digest").view().first(8)).c_str();
    }

    /// The DES-CBC MAC of `part`, padded with zeros, under the key of the default salt.
    ByteString desMacOf(ByteView part) {
        constexpr size_t kDesBlock = 8;
        // At least one zero octet is added: 13 octets grow to 16, but 16 grow to 24, since a full
        // last block gets a whole block of zeros.
        openssl.put("part", ByteString::concat({part, ByteString::zeros(kDesBlock - part.size() % kDesBlock)}));
        const std::string key = macKey("sha1", deployment::kDefaultPbmSalt);
        // OpenSSL must not pad again, or the last block would be the cipher of its own padding.
        // With a zero IV, the last block of the CBC output is the MAC.
        const ByteString chain = openssl.bytes("enc -des-cbc -nopad -iv 0000000000000000 -in part -K " + key);
        return ByteString(chain.view().last(kDesBlock));
    }

    OpenSsl openssl;
    Store store;
};

TEST_F(CmpPeer, ReadsAndVerifiesItsKup) {
    const ByteString kup = answerTo("kur -certout issued.pem -disable_confirm");
    PInitResProcess processor(store);
    ASSERT_EQ(processor.processPKIMessage(kup, RPKIBody::kKup), 0) << errorChain(processor);
    EXPECT_EQ(store.m_bsSignCert, TestPki::alice().certificate);

    RPKIMessage message;
    ASSERT_EQ(message.fromASN1Object(kup), 0);
    // Reading and writing again must give the same octets, as the protection is computed over
    // them.
    EXPECT_EQ(message.toASN1Object(), kup);
    forEachTruncation(kup, [&](ByteView cut) { EXPECT_EQ(processor.processPKIMessage(cut, RPKIBody::kKup), 1); });
}

TEST_F(CmpPeer, ReadsAndVerifiesItsRp) {
    const ByteString rp = answerTo("rr -oldcert alice.pem");
    // Decides whether a signer is accepted. A valid signature is not enough by itself: the last
    // check gives no such function and gets kUnverified for the same message.
    const auto isBob = [](ByteView cert) { return cert == TestPki::bob().certificate; };
    PRevocationResProcess processor(store, isBob, {TestPki::bob().certificate});
    ASSERT_EQ(processor.processRP(rp), 0) << errorChain(processor);
    EXPECT_EQ(processor.m_nPKIStatus, 0);
    EXPECT_EQ(processor.m_bsCaCert, TestPki::bob().certificate);
    // The header and body without any protection are reported apart from a protection that fails.
    EXPECT_EQ(PRevocationResProcess(store, isBob).processRP(protectedPartOf(rp)), PRevocationResProcess::kUnprotected);
    EXPECT_EQ(PRevocationResProcess(store).processRP(rp), PRevocationResProcess::kUnverified);
}

TEST_F(CmpPeer, ReadsItsGenpButCannotVerifyOneWithoutACertificate) {
    // Clears the authorization code, so there is no shared secret to fall back on.
    store.renew(true);
    const ByteString genp = answerTo("genm -infotype caProtEncCert");
    PGeneralResProcess processor(store);
    EXPECT_EQ(processor.processGENP(genp), PGeneralResProcess::kUnverified);
    EXPECT_EQ(processor.processGENP(protectedPartOf(genp)), PGeneralResProcess::kUnsigned) << errorChain(processor);
    // The name holds Bob although neither call accepted the answer, so a filled field does not
    // mean a verified one.
    EXPECT_THAT(store.m_bsRecipientName.c_str(), HasSubstr("Bob"));
}

TEST_F(CmpPeer, ComputesTheSameMacs) {
    store.enrol();
    for (const std::string hash : {"sha1", "sha256"}) {
        store.m_nHashAlg = hash == "sha1" ? alg::kSha1 : alg::kSha256;
        const ByteString genm = PGeneralMessage(store).makeGENM();
        // The path leads to the salt: header, protectionAlg (the fifth field, after the message
        // time), the identifier inside its tag, the parameters and their first element. The salt
        // has to be read from the message to derive the same key.
        const std::string key = macKey(hash, derContents(derAt(genm, {0, 4, 0, 1, 0})));
        openssl.put("part", protectedPartOf(genm));
        EXPECT_EQ(bitsAt(genm, {2, 0}),
                  openssl.bytes("dgst -binary -" + hash + " -mac HMAC -macopt hexkey:" + key + " part"));
    }

    // This CA code switches to the DES-CBC MAC. Its key comes from SHA-1 and the default salt,
    // although the store still asks for SHA-256 from the last round of the loop.
    store.m_nCACode = 1;
    const ByteString genm = PGeneralMessage(store).makeGENM();
    EXPECT_EQ(bitsAt(genm, {2, 0}), desMacOf(protectedPartOf(genm)));
}

TEST_F(CmpPeer, TakesTheAuthoritiesMacWithoutParameters) {
    store.enrol();
    // The identifier is cut down to its OID, so the verifier must fall back on the default salt.
    // The MAC is computed after this change, because the header is part of what it covers.
    const ByteString genm =
        derReplace(PGeneralMessage(store).makeGENM(), {0, 4, 0}, seq({derOid("1.2.840.113533.7.66.13")}));
    const ByteString part = protectedPartOf(genm);

    RPKIMessage message;
    ASSERT_EQ(message.fromASN1Object(seq({derContents(part), tlv(0xA0, {tlv(0x03, {hex("00"), desMacOf(part)})})})), 0);
    EXPECT_EQ(PPKIProtection().verifyPKIProtection(message, ProtectionKey::secret(kAuthCode)), 0);
    // A secret that differs in the case of one letter fails with 10.
    EXPECT_EQ(PPKIProtection().verifyPKIProtection(message, ProtectionKey::secret("open sesamE")), 10);
}

// A protection is whole octets: a MAC that the bits would match once the last one is dropped still fails.
TEST_F(CmpPeer, RefusesAProtectionWithUnusedBits) {
    store.enrol();
    // Half of all MACs end in a set bit and are of no use here, so the test draws again, up to 64
    // times.
    for (int attempt = 0; attempt < 64; ++attempt) {
        const ByteString part = protectedPartOf(
            derReplace(PGeneralMessage(store).makeGENM(), {0, 4, 0}, seq({derOid("1.2.840.113533.7.66.13")})));
        const ByteString value = desMacOf(part);
        if ((value.view().back() & 1) != 0) continue;  // the fresh nonce gives another MAC
        // The same MAC is sent with 0 and with 1 unused bit. Its last bit is clear, so the second
        // form is a proper encoding too, and the message still parses: the refusal has to come
        // from the verification.
        for (const auto& [unusedBits, expected] : {std::pair{"00", 0}, std::pair{"01", 10}}) {
            RPKIMessage message;
            ASSERT_EQ(
                message.fromASN1Object(seq({derContents(part), tlv(0xA0, {tlv(0x03, {hex(unusedBits), value})})})), 0);
            EXPECT_EQ(PPKIProtection().verifyPKIProtection(message, ProtectionKey::secret(kAuthCode)), expected)
                << unusedBits;
        }
        return;
    }
    FAIL() << "no MAC ended in a clear bit";
}

TEST_F(CmpPeer, ParsesOurRequestsAndVerifiesTheirSignatures) {
    // Has to come before the authorization code is set, because it clears that code, and the two
    // requests protected by a MAC need it.
    store.renew(false);
    store.setSignKeyCert(TestPki::alice().key, TestPki::alice().certificate);
    store.m_bsAuthCode = kAuthCode;
    store.m_nHashAlg = alg::kSha256;
    store.m_ucKmKeyBackup = true;
    PRevocationReq revocation(store);
    revocation.m_nReasonFlags = 0x0800;
    const ByteString kur = PInitReq(store).makeKUR();

    // The landmark is text that must appear in OpenSSL's dump, such as the body's tag: 11 for a
    // revocation request, 19 for a confirmation. Signed requests are also verified against Alice's
    // key.
    const struct {
        ByteString der;
        const char* landmark;
        bool isSigned;
    } requests[] = {
        {kur, "id-regCtrl-pkiArchiveOptions", true},
        {PGeneralMessage(store).makeGENM(), "id-it-caProtEncCert", true},
        {PConfirm(store).makeConfirm(true), "cont [ 19 ]", true},
        {revocation.makrRR(), "cont [ 11 ]", true},
        {PInitReq(store).makeIR(), "password based MAC", false},
        {PKeyRecovReq(store).makeKRR(), "hmacWithSHA256", false},
    };
    for (const auto& request : requests) {
        openssl.put("request", request.der);
        EXPECT_THAT(openssl.run("asn1parse -inform DER -in request"), HasSubstr(request.landmark));
        if (request.isSigned)
            expectSignature("sha256", TestPki::alice(), protectedPartOf(request.der), bitsAt(request.der, {2, 0}));
    }

    // Body, list of requests, second request, proof of possession: this is the one for the key
    // management pair, so that pair's own key must have signed it.
    const ByteString pop = derAt(kur, {1, 0, 1, 1});
    // The signed input travels under an implicit [0] tag but is signed as a SEQUENCE (RFC 4211),
    // so its content is wrapped again before the check.
    expectSignature("sha256", TestPki::aliceKm(), seq({derContents(derAt(pop, {0}))}), bitsAt(pop, {2}));
}

}  // namespace
}  // namespace Halyard::test
