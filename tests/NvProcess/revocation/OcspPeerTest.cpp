/*
 * Plays both sides of OCSP against OpenSSL: POCSPReq writes the requests, the openssl command
 * answers them as responder, and POCSPResProcess reads and judges the answers. The fixture lays
 * out the key files and the status index that the command needs, and `answer` carries a request
 * through it. An answer is first parsed, which covers its signature, and then checkResponder
 * decides whether its signer may speak for the issuer. Signed requests go the other way and are
 * verified by libcrypto.
 */
#include <gmock/gmock.h>
#include <openssl/ocsp.h>

#include "ASN1Pkix/Oids.h"
#include "NvProcess/revocation/POCSPResProcess.h"
#include "support/Bytes.h"
#include "support/CaPubs.h"
#include "support/Der.h"
#include "support/peers/Issuer.h"
#include "support/peers/Libcrypto.h"
#include "support/peers/OpenSsl.h"

namespace Halyard::test {
namespace {

using testing::HasSubstr;

// Each test gets a fixture of its own, so a test may replace the responder's files without any
// effect on the next.
class Ocsp : public testing::Test {
protected:
    Ocsp() {
        openssl.putIdentity("ca", TestPki::ca());
        openssl.putIdentity("root", TestPki::root());
        openssl.putIdentity("responder", TestPki::ocsp());
        // One line per certificate, with tabs between status, expiry, revocation, serial, file and
        // subject. Serial 1003 is valid and 1006 revoked with a reason; any serial not listed,
        // such as Alice's, is answered as unknown.
        openssl.put("index",
                    "V\t491201000000Z\t\t1003\tunknown\t/CN=Bob\n"
                    "R\t491201000000Z\t210101000000Z,keyCompromise\t1006\tunknown\t/CN=Mallory\n");
    }

    // Makes the request, lets the command answer it and returns the response in DER. `options`
    // comes last on the command line, so a caller can add a switch that distorts the answer.
    ByteString answer(POCSPReq& request, const std::string& options = "") const {
        ByteString der;
        // EXPECT and not ASSERT, as the latter returns without a value and so cannot stand in a
        // function that returns one.
        EXPECT_EQ(request.makeOcspReq(der), 0);
        openssl.put("request", der);
        openssl.run(
            "ocsp -index index -CA ca.pem -rsigner responder.pem -rkey responder.key -reqin request "
            "-respout response -noverify " +
            options);
        return openssl.get("response");
    }

    const OpenSsl openssl;
    const ByteString& ca = TestPki::ca().certificate;
};

TEST_F(Ocsp, TheResponderUnderstandsEveryFormOfTarget) {
    POCSPReq request;
    ASSERT_EQ(request.addTargetCertByCert(TestPki::bob().certificate), 0);
    ASSERT_EQ(request.addTargetCertByCert(ca, TestPki::revoked().certificate, oid::kSha256), 0);
    ASSERT_EQ(request.addTargetCertByCert(ca, TestPki::alice().certificate, nullptr), 0);
    // A refused target must leave the request as it was: three answers are expected below, and
    // lastTarget is still the one added before.
    EXPECT_EQ(request.addTargetCertByCert(ca, TestPki::alice().certificate, oid::kSha384), 1);
    request.setNonce("8 octets");

    POCSPResProcess response;
    ASSERT_EQ(response.parseOcspResponse(answer(request)), 0) << response.errorText().text();
    EXPECT_EQ(response.m_bsNonce, ByteView("8 octets"));
    EXPECT_EQ(response.getResponderCert(), TestPki::ocsp().certificate);
    // Field 5 of the tbsCertificate is the subject, after version, serial, signature, issuer and
    // validity.
    EXPECT_EQ(response.m_bsResponderName, derAt(TestPki::ocsp().certificate, {0, 5}));
    ASSERT_EQ(response.m_stSingleRes.size(), 3U);
    // The status is text: "0" for good, the time of revocation for revoked, "X" for unknown. The
    // answers stand in the order in which the targets were added.
    EXPECT_EQ(response.m_stSingleRes[0].bsCertStatus.text(), "0");
    EXPECT_EQ(response.m_stSingleRes[1].bsCertStatus.text(), "20210101000000Z");
    EXPECT_EQ(response.m_stSingleRes[1].nRevocationReason, 1);
    EXPECT_EQ(response.m_stSingleRes[2].bsCertStatus.text(), "X");
    EXPECT_TRUE(response.m_stSingleRes[2].certId == request.lastTarget());
}

TEST_F(Ocsp, ANegativeSerialNumberKeepsItsSign) {
    POCSPReq request;
    ASSERT_EQ(request.addTargetCertByCert(ca, issueCertificate({.serial = "-FF"}).certificate, nullptr), 0);
    ByteString der;
    ASSERT_EQ(request.makeOcspReq(der), 0);
    // -FF is -255, in two's complement FF01. The path goes through tbsRequest, requestList, the
    // first Request and its CertID to the fourth field, the serial.
    EXPECT_EQ(derAt(der, {0, 0, 0, 0, 3}), hex("02 02 FF01"));
}

TEST_F(Ocsp, ASignedRequestVerifies) {
    POCSPReq request;
    ASSERT_EQ(request.setRequestorCert(TestPki::alice().certificate), 0);
    ASSERT_EQ(request.addTargetCertByCert(TestPki::bob().certificate), 0);
    ByteString der;
    ASSERT_EQ(request.makeSigOcspReq(TestPki::alice().key, TestPki::alice().certificate, caPubsOf({ca}), der, 0), 0);

    const auto parsed = fromDer<d2i_OCSP_REQUEST, OCSP_REQUEST_free>(der);
    const auto store = own<X509_STORE_free>(X509_STORE_new());
    // The store holds the root alone. The issuing CA's certificate, needed between Alice and the
    // root, has to travel in the request itself.
    X509_STORE_add_cert(store.get(), libcryptoCertificate(TestPki::root().certificate).get());
    EXPECT_EQ(OCSP_request_verify(parsed.get(), nullptr, store.get(), 0), 1);
}

TEST_F(Ocsp, AnAnswerThatCannotBeCheckedIsRefused) {
    const std::pair<const char*, const char*> cases[] = {
        {"-resp_no_certs", "nCertsCnt(6)"}, {"-badsig", "publicKey(13)"}, {"-rmd sha384", "algUtil(11)"}};
    for (const auto& [option, frame] : cases) {
        POCSPReq request;
        ASSERT_EQ(request.addTargetCertByCert(TestPki::bob().certificate), 0);
        POCSPResProcess response;
        // All three refusals share code 4, so the fragment of the error text shows which step
        // failed.
        EXPECT_EQ(response.parseOcspResponse(answer(request, option)), 4) << option;
        EXPECT_THAT(response.errorText().c_str(), HasSubstr(frame));
    }

    // A status that is no int is no success.
    for (const char* der : {"30 02 0A00", "30 07 0A05 0100000000"}) {
        POCSPResProcess response;
        // The first status has no octets at all. The second has five and is 2^32, whose low 32
        // bits are 0: cut down to an int it would read as "successful".
        EXPECT_TRUE(response.parseOcspResponse(hex(der)) != 0 || response.m_nResponseStatus != 0) << der;
    }
}

TEST_F(Ocsp, OnlyTheIssuerAndTheResponderItCertifiedMayAnswerForItsCertificates) {
    const std::string caName = "/C=KR/O=Larkspur/OU=Test/CN=Issuing CA";
    const std::string signing = userExtensions() + "extendedKeyUsage = OCSPSigning\n";
    // Carries the issuer's exact name over Alice's key: a check by name alone would accept it.
    const Identity namesake = issueCertificate({.subject = caName, .issuer = {}, .key = TestPki::alice().key});
    // The reverse: name and key are the issuer's, but the certificate is another one, so comparing
    // whole certificates would wrongly refuse it.
    const Identity reissued =
        issueCertificate({.subject = caName, .issuer = TestPki::root(), .key = TestPki::ca().key, .serial = "09"});
    // The issuer's certificate, its key's rsaEncryption without the NULL parameters: the same key.
    const Identity respelt{derReplace(ca, {0, 6, 0}, tlv(0x30, {derOid("1.2.840.113549.1.1.1")})), TestPki::ca().key};
    const struct {
        const char* name;
        Identity signer;
        int code;
    } cases[] = {
        {"the issuer", TestPki::ca(), 0},
        {"the issuer, certified anew", reissued, 0},
        {"the issuer, its key spelt otherwise", respelt, 0},
        {"its responder", TestPki::ocsp(), 0},
        {"the issuer's name with another key", namesake, 5},
        {"a responder of the namesake", issueCertificate({.issuer = namesake, .extensions = signing}), 5},
        {"a responder of the root", issueCertificate({.issuer = TestPki::root(), .extensions = signing}), 4},
        {"a user of the issuer", TestPki::bob(), 7},
        {"a responder for any purpose",
         issueCertificate({.extensions = userExtensions() + "extendedKeyUsage = anyExtendedKeyUsage\n"}), 7},
    };
    for (const auto& [name, signer, code] : cases) {
        openssl.putIdentity("responder", signer);
        POCSPReq request;
        ASSERT_EQ(request.addTargetCertByCert(ca, TestPki::bob().certificate, nullptr), 0);
        POCSPResProcess response;
        // Parsing succeeds for every signer, the wrong ones included: a signature that verifies
        // says nothing yet about who may answer.
        ASSERT_EQ(response.parseOcspResponse(answer(request)), 0) << name << response.errorText().text();
        // Starts as true, so a checkResponder that left it untouched would fail the rows that
        // expect false.
        bool byIssuer = true;
        EXPECT_EQ(response.checkResponder(ca, byIssuer), code) << name << response.errorText().text();
        // True only for an accepted answer signed with the issuer's own key: the first three rows.
        // The issuer's responder is accepted with 0 but gives false.
        EXPECT_EQ(byIssuer, code == 0 && signer.key == TestPki::ca().key) << name;
    }
}

}  // namespace
}  // namespace Halyard::test
