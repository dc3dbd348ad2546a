#include <gmock/gmock.h>
#include <openssl/ocsp.h>

#include "ASN1Pkix/Oids.h"
#include "NvProcess/revocation/POCSPResProcess.h"
#include "support/Bytes.h"
#include "support/CaPubs.h"
#include "support/peers/Issuer.h"
#include "support/peers/Libcrypto.h"
#include "support/peers/OpenSsl.h"

namespace Halyard::test {
namespace {

using testing::HasSubstr;

class Ocsp : public testing::Test {
protected:
    Ocsp() {
        openssl.putIdentity("ca", TestPki::ca());
        openssl.putIdentity("root", TestPki::root());
        openssl.putIdentity("responder", TestPki::ocsp());
        openssl.put("index",
                    "V\t491201000000Z\t\t1003\tunknown\t/CN=Bob\n"
                    "R\t491201000000Z\t210101000000Z,keyCompromise\t1006\tunknown\t/CN=Mallory\n");
    }

    ByteString answer(POCSPReq& request, const std::string& options = "") const {
        ByteString der;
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
    EXPECT_EQ(request.addTargetCertByCert(ca, TestPki::alice().certificate, oid::kSha384), 1);
    request.setNonce("8 octets");

    POCSPResProcess response;
    ASSERT_EQ(response.parseOcspResponse(answer(request)), 0) << response.errorText().text();
    EXPECT_EQ(response.m_bsNonce, ByteView("8 octets"));
    EXPECT_EQ(response.getResponderCert(), TestPki::ocsp().certificate);
    EXPECT_EQ(response.m_bsResponderName, derAt(TestPki::ocsp().certificate, {0, 5}));
    ASSERT_EQ(response.m_stSingleRes.size(), 3U);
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
        EXPECT_EQ(response.parseOcspResponse(answer(request, option)), 4) << option;
        EXPECT_THAT(response.errorText().c_str(), HasSubstr(frame));
    }

    // A status that is no int is no success.
    for (const char* der : {"30 02 0A00", "30 07 0A05 0100000000"}) {
        POCSPResProcess response;
        EXPECT_TRUE(response.parseOcspResponse(hex(der)) != 0 || response.m_nResponseStatus != 0) << der;
    }
}

}  // namespace
}  // namespace Halyard::test
