/*
 * Drives certificate verification through the public LARK_CERT calls, and in a few places through
 * the context behind the handle. Most tests take a Verifier that trusts the test root, give it a
 * CA list in memory and compare statuses, so no directory has to be reached. Several tests depend
 * on the order of their calls, because a handle keeps its roots, CA list, range and time from one
 * call to the next.
 */
#include <gmock/gmock.h>

#include "LarkApi/verify/Verification.h"
#include "LarkApi/verify/Verifier.h"
#include "LarkApi/verify/VerifyState.h"
#include "support/Bytes.h"
#include "support/Der.h"
#include "support/NameForms.h"

namespace Halyard::test {
namespace {

using testing::HasSubstr;

const ByteString& alice() {
    return TestPki::alice().certificate;
}

TEST(Verify, ACertificateServesTheUsesThatItNames) {
    const Verifier verifier;
    verifier.setCaPubs(testCaPubs());
    // The signing and key management certificates are each tried for the other's use, so a key
    // usage check that accepts everything fails here as surely as one that refuses everything.
    const std::tuple<const Identity&, int, int> cases[] = {
        {TestPki::alice(), LARK_CERT_TYPE_SIGNING, LARK_OK},
        {TestPki::alice(), LARK_CERT_TYPE_KEY_MANAGEMENT, LARK_ERR_PATH_KEY_USAGE},
        {TestPki::aliceKm(), LARK_CERT_TYPE_KEY_MANAGEMENT, LARK_OK},
        {TestPki::aliceKm(), LARK_CERT_TYPE_SIGNING, LARK_ERR_PATH_KEY_USAGE},
        {TestPki::kcdsa2048(), LARK_CERT_TYPE_SIGNING, LARK_OK},
        {TestPki::ocsp(), LARK_CERT_TYPE_OCSP_RESPONDER, LARK_OK},
        {TestPki::ocsp(), LARK_CERT_TYPE_TIME_STAMPING, LARK_ERR_PATH_KEY_USAGE},
        {TestPki::tsa(), LARK_CERT_TYPE_TIME_STAMPING, LARK_OK},
        {TestPki::root(), LARK_CERT_TYPE_TIME_STAMPING, LARK_ERR_PATH_KEY_USAGE},
        {TestPki::hangul(), 255, LARK_OK},
    };
    for (const auto& [holder, type, status] : cases) {
        EXPECT_EQ(verifier.verify(holder.certificate, type), status) << type << verifier.error();
    }
    // With the CA list in memory, verification must fetch nothing and leave no file in the work
    // directory.
    EXPECT_TRUE(verifier.workDir.files().empty());
    EXPECT_TRUE(static_cast<LarkApiContext*>(verifier)->pVerify->fetchedObjects.empty());
}

TEST(Verify, OneOfTheCallersPoliciesMustBeMet) {
    const Verifier verifier;
    verifier.setCaPubs(testCaPubs());
    const std::string ours = TestPki::kPolicy;
    // An empty text demands no policy. Either separator works alone, and empty or unreadable items
    // are passed over as long as one item matches.
    for (const std::string& policies :
         {std::string(), ours, "1.2.3;" + ours + ";", "1.2.3|" + ours, ";;junk;" + ours}) {
        EXPECT_EQ(verifier.verify(alice(), LARK_CERT_TYPE_ANY, policies.c_str()), LARK_OK) << policies;
    }
    // The last text mixes both separators, and our policy behind the '|' is then not found.
    for (const std::string& policies : {std::string("1.2.3"), std::string("junk"), "1.2.3;1.2.4|" + ours}) {
        EXPECT_EQ(verifier.verify(alice(), LARK_CERT_TYPE_ANY, policies.c_str()), LARK_ERR_PATH_POLICY) << policies;
    }
    // The text joins the name of the API call, the message for the status and the detail from the
    // library, in that order.
    EXPECT_EQ(verifier.error(),
              "[LARK_CERT_Verify] 인증서 경로 검증 시, 인증서 정책 검증을 실패하였습니다. <zephlib> "
              "허용되지 않는 인증서 정책의 인증서입니다.");
}

TEST(Verify, ArgumentsAndTrustAreCheckedInOrder) {
    const Handle handle;
    // The defaults ask for a plain verification; sign, cert and key concern the signing of
    // requests.
    const auto verify = [&](u8 sign = 0, const LarkBinStr* cert = nullptr, const LarkBinStr* key = nullptr) {
        return LARK_CERT_Verify(handle, In(alice()), LARK_CERT_TYPE_ANY, nullptr, sign, cert, key);
    };
    EXPECT_EQ(LARK_CERT_Verify(handle, nullptr, 0, nullptr, 0, nullptr, nullptr), LARK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(LARK_CERT_SetCaPubs(handle, nullptr), LARK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(LARK_CERT_AddTrustedCert(handle, nullptr), LARK_ERR_BAD_ARGUMENT);
    ASSERT_EQ(LARK_CERT_SetCaPubs(handle, In(testCaPubs())), LARK_OK);
    // The CA list is already set, so the missing root is the sole reason for this answer.
    EXPECT_EQ(verify(), LARK_ERR_NO_TRUSTED_ROOTS);
    // An empty SEQUENCE is no certificate. After this refusal the answer changes from no trusted
    // roots to bad trusted roots.
    EXPECT_EQ(LARK_CERT_AddTrustedCert(handle, In(hex("3000"))), LARK_ERR_BAD_CERT);
    EXPECT_EQ(verify(), LARK_ERR_BAD_TRUSTED_ROOTS);
    // An intermediate CA may be added, but alice's path ends at the root, which is still not among
    // the trusted ones.
    EXPECT_EQ(LARK_CERT_AddTrustedCert(handle, In(TestPki::ca().certificate)), LARK_OK);
    EXPECT_EQ(verify(), LARK_ERR_UNTRUSTED_ROOT);
    EXPECT_EQ(LARK_CERT_AddTrustedCert(handle, In(TestPki::root().certificate)), LARK_OK);
    ASSERT_EQ(LARK_CERT_SetVerifyEnv1(handle, 0, LARK_CHECK_NONE, 0, ""), LARK_OK);
    // A sign value of 2 passes without certificate and key, whereas 1 requires both: the call with
    // the certificate alone is refused as well.
    EXPECT_EQ(verify(2), LARK_OK);
    EXPECT_EQ(verify(1), LARK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(verify(1, In(alice())), LARK_ERR_BAD_ARGUMENT);

    EXPECT_EQ(LARK_CERT_SetCaPubs(handle, In("junk")), LARK_ERR_BAD_CA_PUBS);
    // A well-formed list that lacks alice's issuer is accepted here, and the failure appears only
    // when the path is built.
    ASSERT_EQ(LARK_CERT_SetCaPubs(handle, In(tlv(0x30, {TestPki::bob().certificate}))), LARK_OK);
    EXPECT_EQ(verify(), LARK_ERR_PATH_BUILD);
    EXPECT_EQ(LARK_CERT_FreeCaPubs(handle), LARK_OK);
    // With no list and no directory configured, the answer says where the CA certificates are to come from.
    EXPECT_EQ(verify(), LARK_ERR_NO_DIRECTORY_URL);
    EXPECT_THAT(handle.error(), HasSubstr("인증서 경로 구축 실패 - "));
    EXPECT_THAT(handle.error(), HasSubstr("CA 인증서는 LARK_CERT_SetCaPubs로 지정해 주세요."));
    // No CA list is set at this point, yet the answer is about the certificate: it is parsed
    // before a path is sought.
    EXPECT_EQ(LARK_CERT_Verify(handle, In("junk"), 0, nullptr, 0, nullptr, nullptr), LARK_ERR_BAD_CERT);
}

// A CA list is one SEQUENCE OF Certificate and nothing after it: an octet, text, a header cut short or a second list
// behind it is refused at once, and the list that stood before still serves; the list alone is taken.
TEST(Verify, ACaListIsReadToItsEnd) {
    const Verifier verifier;
    const ByteString list = testCaPubs();
    const ByteString second = caPubsOf({TestPki::ca().certificate});
    // 30 82 01 announces a two-octet length and gives one octet of it; 0000 is the end-of-contents
    // mark of BER.
    for (const ByteString& trailing : {hex("00"), ByteString("text"), hex("30 82 01"), second, hex("0000")}) {
        SCOPED_TRACE(trailing.toHex().c_str());
        EXPECT_EQ(LARK_CERT_SetCaPubs(verifier, In(ByteString::concat({list, trailing}))), LARK_ERR_BAD_CA_PUBS);
        // No list has been accepted yet, so this status shows that the good part before the
        // trailing octets was not kept either.
        EXPECT_EQ(verifier.verify(alice()), LARK_ERR_NO_DIRECTORY_URL) << verifier.error();
        Out pfx;
        // The PFX export takes a CA list too and must be as strict, leaving its output empty.
        EXPECT_EQ(LARK_PFX_Export2(verifier, "secret", In(alice()), In(TestPki::alice().key),
                                   In(ByteString::concat({list, trailing})), pfx),
                  LARK_ERR_PFX_EXPORT);
        EXPECT_TRUE(pfx.empty());
    }
    ASSERT_EQ(LARK_CERT_SetCaPubs(verifier, In(list)), LARK_OK);
    EXPECT_EQ(verifier.verify(alice()), LARK_OK) << verifier.error();
    // Now a good list stands, and the refused one must not displace it: alice still verifies.
    EXPECT_EQ(LARK_CERT_SetCaPubs(verifier, In(ByteString::concat({list, hex("00")}))), LARK_ERR_BAD_CA_PUBS);
    EXPECT_EQ(verifier.verify(alice()), LARK_OK) << verifier.error();
}

// A certificate or a PrivateKeyInfo given whole is that one element: with octets after it, it is loaded, trusted,
// read, paired and signed with by none of the exports, which take it alone.
TEST(Verify, ACertificateOrKeyGivenWholeIsReadToItsEnd) {
    const Verifier handle;
    const Identity& alice = TestPki::alice();
    const auto withTail = [](const ByteString& der, ByteView tail) { return ByteString::concat({der, tail}); };
    // The order of the results matters, since the tests below pick the key pair check as [2] and
    // the signing as [3].
    const auto checks = [&](const ByteString& cert, const ByteString& key) {
        int days = 0;
        Out signedData;
        return std::vector<int>{
            LARK_CERT_Load(handle, In(cert)),
            LARK_CERT_GetRemainDays(handle, In(cert), &days),
            LARK_PRIKEY_CheckKeyPair(handle, In(cert), In(key)),
            LARK_CMS_MakeSignedData(handle, 0, In(cert), In(key), In("content"), nullptr, signedData),
        };
    };
    EXPECT_EQ(checks(alice.certificate, alice.key), (std::vector<int>{LARK_OK, LARK_OK, LARK_OK, LARK_OK}));
    // The empty SEQUENCE is a complete element of its own, so a reader that merely looks for
    // broken DER in the tail would let it pass.
    for (const ByteString& tail : {hex("00"), ByteString("text"), hex("30 82 01"), tlv(0x30, {}), hex("0000")}) {
        SCOPED_TRACE(tail.toHex().c_str());
        EXPECT_EQ(
            checks(withTail(alice.certificate, tail), alice.key),
            (std::vector<int>{LARK_ERR_BAD_CERT, LARK_ERR_BAD_CERT, LARK_ERR_KEY_PAIR_MISMATCH, LARK_ERR_BAD_CERT}));
        EXPECT_EQ(checks(alice.certificate, withTail(alice.key, tail))[2], LARK_ERR_KEY_PAIR_MISMATCH);
        // Only the failure is fixed here, not its status.
        EXPECT_NE(checks(alice.certificate, withTail(alice.key, tail))[3], LARK_OK);
        EXPECT_EQ(LARK_CERT_AddTrustedCert(handle, In(withTail(TestPki::root().certificate, tail))), LARK_ERR_BAD_CERT);
    }
}

TEST(Verify, ARefusedSettingKeepsWhatCameBeforeIt) {
    const Verifier verifier;
    verifier.setCaPubs(testCaPubs());
    // The range is refused, but the checks in the same call take effect: the constructor asked for
    // none, and the next verification wants an OCSP address.
    EXPECT_EQ(LARK_CERT_SetVerifyEnv1(verifier, LARK_RANGE_SIMPLE | 2, LARK_CHECK_OCSP, 0, nullptr),
              LARK_ERR_NOT_SUPPORTED);
    EXPECT_EQ(verifier.verify(alice()), LARK_ERR_NO_OCSP_URL);
    EXPECT_EQ(LARK_CERT_SetVerifyEnv1(verifier, LARK_RANGE_SIMPLE, 0, 0, "http://a"), LARK_ERR_NOT_SUPPORTED);
    // The call itself succeeds, yet verification still answers not supported, although range 0
    // verified on the handle of an earlier test that had no refused range behind it.
    verifier.setRange(0);
    EXPECT_EQ(verifier.verify(alice()), LARK_ERR_NOT_SUPPORTED);

    verifier.setRange(LARK_RANGE_FULL);
    // The CRL argument is refused, but the time before it in the same call is kept.
    EXPECT_EQ(LARK_CERT_SetVerifyEnv2(verifier, "20191231235959Z", nullptr, In("crl")), LARK_ERR_NOT_SUPPORTED);
    // Thirteen digits and no Z: the last digit of the seconds is missing as well.
    EXPECT_EQ(LARK_CERT_SetVerifyEnv2(verifier, "2021010100000", nullptr, nullptr), LARK_ERR_BAD_TIME);
    // An empty time is accepted and changes nothing, so the clock still stands in 2019 from the
    // refused call and alice's certificate is outside its validity period.
    verifier.setTime("");
    EXPECT_EQ(verifier.verify(alice()), LARK_ERR_VALIDITY_PERIOD);
}

TEST(Verify, KeepsTheRootAndLogsNoKey) {
    const Verifier verifier(TestPki::root().certificate, "DEBUG");
    verifier.setCaPubs(testCaPubs());
    Out out;
    // No verification has run on this handle, so there is no root to give.
    EXPECT_EQ(LARK_UTIL_GetRootCert(verifier, nullptr, out), LARK_ERR_BAD_ARGUMENT);
    verifier.setRange(0, LARK_CHECK_OCSP);
    const Identity& requester = TestPki::bob();
    // Sign is 1 here, so bob's private key enters the call while the log level is DEBUG. The path
    // is built before the OCSP address is missed, which is why the root can be read below despite
    // the failure.
    ASSERT_EQ(LARK_CERT_Verify(verifier, In(alice()), 0, nullptr, 1, In(requester.certificate), In(requester.key)),
              LARK_ERR_NO_OCSP_URL);
    // The end of the encoded key is searched for because its beginning is a header that other keys
    // share.
    EXPECT_FALSE(verifier.logShows(requester.key.view().last(32)));
    ASSERT_EQ(LARK_UTIL_GetRootCert(verifier, nullptr, out), LARK_OK);
    EXPECT_EQ(out, TestPki::root().certificate);

    // The certificate argument must be present but is not matched against anything: even plain
    // text gets the CA list back, unchanged.
    ASSERT_EQ(LARK_UTIL_GetCertPath(verifier, In("anything"), out), LARK_OK);
    EXPECT_EQ(out, testCaPubs());
    EXPECT_EQ(LARK_UTIL_GetCertPath(verifier, nullptr, out), LARK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(LARK_UTIL_GetCertPath(verifier, In(alice()), nullptr), LARK_ERR_BAD_ARGUMENT);
}

TEST(Verify, ACrlIssuerIsFoundByItsName) {
    const Verifier verifier;
    verifier.setCaPubs(caPubsOf({TestPki::ca().certificate, TestPki::root().certificate, alice()}));
    LarkApiContext& ctx = *static_cast<LarkApiContext*>(verifier);
    const ApiCall call(ctx, "test");
    const std::string name = "cn=Issuing CA,ou=Test,o=Larkspur,c=KR";
    // Child 0 of a certificate is its TBSCertificate, and child 5 of that, counting the version as
    // 0, is the subject name.
    const ByteString der = derAt(TestPki::ca().certificate, {0, 5});
    const ByteString nobody =
        tlv(0x30, {tlv(0x31, {tlv(0x30, {derOid("2.5.4.3"), tlv(0x0C, {ByteString("Nobody")})})})});
    ByteString found;
    EXPECT_EQ(verifyCrlIssuer(call, "cn=Nobody,c=KR", nobody, found), LARK_ERR_PATH_BUILD);
    // The text and the encoded name agree here; alice's certificate and the root in the same list
    // must not be picked instead.
    ASSERT_EQ(verifyCrlIssuer(call, name, der, found), LARK_OK);
    EXPECT_EQ(found, TestPki::ca().certificate);
    // By the name, compared as every name is (RFC 5280, 7.1), and not by its text.
    EXPECT_EQ(verifyCrlIssuer(call, name, nobody, found), LARK_ERR_PATH_BUILD);
    for (const Respelling& other : respellings(der)) {
        // Cleared each time, so a match left from the previous spelling cannot pass for one of
        // this round.
        found.clear();
        EXPECT_EQ(verifyCrlIssuer(call, name, other.name, found), other.isSame ? LARK_OK : LARK_ERR_PATH_BUILD)
            << other.label;
        EXPECT_EQ(found, other.isSame ? TestPki::ca().certificate : ByteString()) << other.label;
    }

    // The first case is a loop, with the issuer's own name already being verified; the second has
    // four other issuers under way and is refused for its depth.
    for (const std::vector<std::string>& underWay :
         {std::vector{name}, std::vector<std::string>{"cn=1", "cn=2", "cn=3", "cn=4"}}) {
        ctx.pVerify->crlIssuersInProgress = underWay;
        EXPECT_EQ(verifyCrlIssuer(call, name, der, found), LARK_ERR_BAD_CRL);
    }
}

}  // namespace
}  // namespace Halyard::test
