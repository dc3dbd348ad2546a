// Verification from end to end: a hierarchy issued by OpenSSL, published in slapd and over HTTP, with `openssl ocsp`
// as its responder.

#include <gmock/gmock.h>
#include <openssl/ocsp.h>

#include <atomic>
#include <ctime>
#include <functional>

#include "LarkApi/verify/TrustLists.h"
#include "LarkApi/verify/Verifier.h"
#include "NvProcess/cert/PCertUtil2.h"
#include "Util/UDatePlus.h"
#include "support/HostForms.h"
#include "support/HttpServer.h"
#include "support/NameForms.h"
#include "support/ScopedEnv.h"
#include "support/peers/Libcrypto.h"
#include "support/peers/Slapd.h"

namespace Halyard::test {
namespace {

using testing::HasSubstr;

// The two DNs run from the CN up to the country, as LDAP writes them. kCaName is kCaDn from the
// country down, as OpenSSL takes a subject. Change both together: the CA's certificate is issued
// under the one and published under the other.
constexpr char kRootDn[] = "cn=Root CA,ou=Test,o=Larkspur,c=KR";
constexpr char kCaDn[] = "cn=Issuing CA,ou=Test,o=Larkspur,c=KR";
constexpr char kCaName[] = "/C=KR/O=Larkspur/OU=Test/CN=Issuing CA";
// Serials in hex. The fixture's OCSP index knows the first three, and its CRL lists kRevoked and
// kOnHold. kUnheardOf is in neither, so the responder answers "unknown" for it.
constexpr char kGood[] = "2001";
constexpr char kRevoked[] = "2002";
constexpr char kOnHold[] = "2003";
constexpr char kUnheardOf[] = "2004";
constexpr int kEveryCheck = LARK_CHECK_ARL | LARK_CHECK_CRL | LARK_CHECK_OCSP;

/// A good answer from OpenSSL's library, which goes where its command cannot. Times are seconds from now.
struct AnswerOrder {
    // Where the extension goes: among the responseExtensions of the whole answer, or among the
    // extensions of its first SingleResponse.
    enum class Extension { None, OfResponse, OfSingleResponse };

    // Negative for the past: -7200 is two hours ago.
    long thisUpdate = 0;
    // Empty leaves the field out of the answer, which is not the same as 0, an answer that ends
    // now.
    std::optional<long> nextUpdate;
    /// Of a kind that nobody knows.
    Extension extension = Extension::None;
    // Read only where `extension` is not None.
    bool critical = false;
    /// A second SingleResponse about the same certificate, with this V_OCSP_CERTSTATUS_*.
    std::optional<int> second;
    /// Who signs in place of the fixture's delegate.
    const Identity* signer = nullptr;
};

// For offsets from the present: -200 * kDay is 200 days ago.
constexpr long kDay = 24L * 60 * 60;

/// An AlgorithmIdentifier of a dotted OID and parameters in hex.
ByteString algorithmId(const char* oid, const char* parameters = "0500") {
    // The default 0500 is a DER NULL, which RSA signature algorithms carry. An empty string leaves
    // the parameters out, as ECDSA does, and 05000500 puts two of them where the grammar has room
    // for one.
    return tlv(0x30, {derOid(oid), hex(parameters)});
}

// sha256WithRSAEncryption, the true name of what `dgst -sha256 -sign` makes with an RSA key in
// signedBy. Another identifier beside such a signature is a false label.
const ByteString kSha256WithRsa = algorithmId("1.2.840.113549.1.1.11");

/// For CertificateOrder and LARK_CERT_SetVerifyEnv2.
std::string timeFromNow(long seconds) {
    // A negative argument gives a past time, so timeFromNow(-10 * kDay) is ten days ago, in UTC
    // and with the Z that says so.
    return utcTimeText(std::time(nullptr) + seconds, "%Y%m%d%H%M%SZ");
}

// The text ends inside the [names] section. That lets a caller append "URI.2 = ..." to give the
// same point a second address, and it is why this text goes last: an extension line behind it
// would be read as one more name. ocspAt opens no section, so `ocspAt(server) + ldapCrl()` works
// in that order and not in the other.
std::string crlAt(const std::string& url) {
    return "crlDistributionPoints = dp\n[dp]\nfullname = @names\n[names]\nURI.1 = " + url + "\n";
}

// A live hierarchy for each test: the root of TestPki, an issuing CA below it, a CRL of that CA,
// and a delegate that signs OCSP answers. The tests issue user certificates whose extensions say
// where their status is to be found, change what the directory or a web server delivers, and
// compare the verifier's status with the one expected. Certificates are told apart by serial, and
// `source` strings are lines of OpenSSL's extension configuration.
class Hierarchy : public testing::Test {
protected:
    // The directory gets a certificate and a revocation list for either CA. The root's list goes
    // under authorityRevocationList, as it speaks for CA certificates, and the issuing CA's under
    // certificateRevocationList.
    Hierarchy() {
        directory.publish(kRootDn, "cACertificate", {root.certificate});
        directory.publish(kRootDn, "authorityRevocationList", {TestPki::rootCrl()});
        directory.publish(kCaDn, "cACertificate", {ca.certificate});
        directory.publish(kCaDn, "certificateRevocationList", {crl});
        // The names given here are those of the files that later commands use: ca.pem and ca.key
        // in respond and signedBy, responder.pem and responder.key for the answers. Putting
        // another identity under the same name changes who signs from then on, which
        // OnlyTheIssuerOrAResponderMayAnswer relies on.
        openssl.putIdentity("ca", ca);
        openssl.putIdentity("responder", delegate);
        // The database format of `openssl ca`, whose fields are parted by tabs: status, expiry,
        // revocation time with its reason, serial, file and subject. A valid entry leaves the
        // revocation field empty, hence the two tabs in a row in the first line. Serials that are
        // absent here are answered with "unknown".
        openssl.put("index",
                    "V\t491201000000Z\t\t2001\tunknown\t/CN=1\n"
                    "R\t491201000000Z\t210101000000Z,keyCompromise\t2002\tunknown\t/CN=2\n"
                    "R\t491201000000Z\t210101000000Z,certificateHold\t2003\tunknown\t/CN=3\n");
        prepare(verifier);
    }

    // A Verifier made inside a test has none of this until it is prepared. CA_INFO1 leads to the
    // issuing CA's entry and CA_INFO2 to the root's, so that their certificates are found even for
    // a certificate that names no place to look.
    void prepare(const Verifier& handle) const {
        // The responder's certificate names no directory.
        handle.configure(configuration(kCaDn) + "[CA_INFO2]\nCA_DN = " + kRootDn + "\nDIR_URL = " + directory.url());
        handle.setRange(LARK_RANGE_FULL, kEveryCheck);
    }

    // The text announces two entries but writes only the first, and it ends inside [CA_INFO1]. A
    // caller either opens [CA_INFO2] behind it, as prepare does, or first adds keys to the entry
    // at hand, as the trust list test does with CTL_DN.
    std::string configuration(const std::string& caDn) const {
        return "[VALIDATOIN_OPTION]\nCA_INFO_COUNT = 2\n[CA_INFO1]\nCA_DN = " + caDn +
               "\nDIR_URL = ldap://127.0.0.1:" + std::to_string(directory.port()) + "\n";
    }

    // Lists and responders know a certificate by its issuer and serial, so kRevoked makes it a
    // revoked one whatever `extensions` says. The extra lines go behind the usual ones because
    // they may open sections of their own.
    ByteString user(const char* serial, const std::string& extensions) const {
        return issueCertificate({.issuer = ca, .serial = serial, .extensions = userExtensions() + extensions})
            .certificate;
    }
    std::string ldapCrl() const { return crlAt(directory.url(kCaDn)); }
    // OCSPSigning is how a CA marks a certificate that may answer for it. The tests that leave it
    // out, or take it from another issuer, expect a refusal.
    static std::string responderExtensions() { return userExtensions() + "extendedKeyUsage = OCSPSigning\n"; }
    static std::string ocspAt(const HttpServer& server) {
        return "authorityInfoAccess = OCSP;URI:" + server.url() + "\n";
    }

    /// A CRL of `ca` around another TBSCertList, signed as the peer signs it.
    ByteString resigned(ByteView tbs) const { return signedBy("ca", tbs, derAt(crl, {1})); }

    /// `tbs` signed with SHA-256 by the key of an identity put in `openssl`, beside `algorithm`; the signature's
    /// BIT STRING starts with `unusedBits`.
    ByteString signedBy(const std::string& signer, ByteView tbs, ByteView algorithm, u8 unusedBits = 0) const {
        // The command signs the octets of a file, so the file is written first, and each call
        // replaces it. `algorithm` is placed beside the signature without having any effect on how
        // that is made. The first content octet of a BIT STRING counts its unused bits: with
        // unusedBits 1 the signature's octets are unchanged, but the last bit is declared not to
        // belong to it.
        openssl.put("tbs", tbs);
        const ByteString signature = openssl.bytes("dgst -sha256 -sign " + signer + ".key -binary tbs");
        return tlv(0x30, {tbs, algorithm, tlv(0x03, {ByteView(&unusedBits, 1), signature})});
    }

    /// A good answer of the delegate's about what `request` asks, with its tbsResponseData edited and signed again
    /// beside another algorithm and with a signature whose BIT STRING starts with `unusedBits`.
    ByteString reworkedAnswer(ByteView request, const std::function<ByteString(ByteView)>& edit,
                              ByteView algorithm = {}, u8 unusedBits = 0) const {
        // The path {1, 0, 1} leads through an OCSPResponse: responseBytes under its [0] tag, the
        // SEQUENCE in it, and there the OCTET STRING behind the response type. Its contents are
        // the BasicOCSPResponse, whose parts are the signed data (0), the algorithm (1), the
        // signature (2) and the certificates (3).
        const ByteString response = answerDer(request, {});
        const ByteString basic = derContents(derAt(response, {1, 0, 1}));
        // answerDer signs as `delegate`, and the file responder.key must still hold that same key.
        // Otherwise the new signature would not fit the certificate that stays in the answer. An
        // empty `algorithm` keeps the one that OpenSSL wrote.
        const ByteString signedPart = signedBy("responder", edit(derAt(basic, {0})),
                                               algorithm.empty() ? derAt(basic, {1}) : algorithm, unusedBits);
        // signedBy gives a finished SEQUENCE of three parts. It is opened again to take the
        // certificates as a fourth, since the signer's certificate travels in the answer and is
        // needed to check the signature.
        const ByteString resignedBasic = tlv(0x30, {derContents(signedPart), derAt(basic, {3})});
        return httpResponse(derReplace(response, {1, 0, 1}, tlv(0x04, {resignedBasic})));
    }

    /// A certificate of `ca` around another TBSCertificate, signed as the peer signs it.
    ByteString resignedCertificate(ByteView tbs) const {
        // Beside the signature goes the algorithm of the CA's own certificate, so `tbs` has to
        // name that same one inside.
        openssl.put("tbs", tbs);
        const ByteString signature = openssl.bytes("dgst -sha256 -sign ca.key -binary tbs");
        return tlv(0x30, {tbs, derAt(ca.certificate, {1}), tlv(0x03, {hex("00"), signature})});
    }

    /// The verdicts on a good and a revoked certificate that name `source`, through both exports.
    void expectVerdicts(const std::string& source, int status, const char* detail = "") const {
        expectVerdicts(verifier, source, status, detail);
    }

    // `source` has to name a CRL, because the second export judges by that alone. With LARK_OK for
    // `status` the list is usable: verify then tells the two serials apart by its return value,
    // whereas LARK_CERT_CheckStatByCRL returns LARK_OK for both and reports the revocation in
    // `reason`. Any other status says that the list was not used, so it is expected from both
    // exports and for both serials, with no reason set.
    void expectVerdicts(const Verifier& handle, const std::string& source, int status, const char* detail = "") const {
        for (const char* serial : {kGood, kRevoked}) {
            const ByteString cert = user(serial, source);
            // `serial == kRevoked` compares addresses, not text. It holds because the loop runs
            // over the arrays themselves; a literal "2002" in their place need not match.
            const int expected = status == LARK_OK && serial == kRevoked ? LARK_ERR_CERT_REVOKED : status;
            EXPECT_EQ(handle.verify(cert), expected) << serial << ": " << handle.error();
            EXPECT_THAT(handle.error(), HasSubstr(detail));
            char date[LARK_REVOCATION_DATE_SIZE] = "";
            int reason = 0;
            EXPECT_EQ(LARK_CERT_CheckStatByCRL(handle, In(cert), date, &reason), status);
            EXPECT_EQ(reason, expected == LARK_ERR_CERT_REVOKED ? LARK_REVOKED_KEY_COMPROMISE : LARK_NOT_REVOKED);
        }
    }

    /// As `signer`, with the statuses of the OpenSSL CA database `index`.
    ByteString respond(ByteView request, const std::string& signer = "responder",
                       const std::string& index = "index") const {
        // The command reads and writes files: the request is put down first, and the answer is
        // left in "response", where a caller may pick it up again to send it in another form. The
        // verdict comes from `index`, so a test can make a responder lie by giving it a different
        // database.
        openssl.put("request", request);
        openssl.run("ocsp -index " + index + " -CA ca.pem -rsigner " + signer + ".pem -rkey " + signer +
                    ".key -reqin request -respout response -noverify");
        return httpResponse(openssl.get("response"));
    }

    ByteString answer(ByteView requestDer, const AnswerOrder& order) const {
        return httpResponse(answerDer(requestDer, order));
    }

    // The answer says "good" of the first certificate in the request, whatever its serial, even of
    // kRevoked. Tests build on that: where the CRL revokes the same certificate, the status
    // returned shows which of the two sources decided.
    ByteString answerDer(ByteView requestDer, const AnswerOrder& order) const {
        const auto request = fromDer<d2i_OCSP_REQUEST, OCSP_REQUEST_free>(requestDer);
        // `id` belongs to `request` and is not freed here. It carries the hashes and the serial of
        // the question, so the answer is about exactly that certificate.
        OCSP_CERTID* id = OCSP_onereq_get0_id(OCSP_request_onereq_get0(request.get(), 0));
        const std::time_t now = std::time(nullptr);
        const auto thisUpdate = own<ASN1_TIME_free>(ASN1_TIME_adj(nullptr, now, 0, order.thisUpdate));
        // A time is made in any case, for value_or needs some number, but it reaches the answer
        // only where the order has a nextUpdate. Otherwise a null pointer leaves the field out.
        const auto nextUpdate = own<ASN1_TIME_free>(ASN1_TIME_adj(nullptr, now, 0, order.nextUpdate.value_or(0)));
        const auto basic = own<OCSP_BASICRESP_free>(OCSP_BASICRESP_new());
        // `single` stays the property of `basic`. It is kept only so that an extension can be
        // added to this one status later.
        OCSP_SINGLERESP* single =
            OCSP_basic_add1_status(basic.get(), id, V_OCSP_CERTSTATUS_GOOD, 0, nullptr, thisUpdate.get(),
                                   order.nextUpdate ? nextUpdate.get() : nullptr);
        // OCSP_copy_nonce returns 1 when it has copied a nonce and 2 when the request has none.
        // Asking for exactly 1 therefore also checks that the library sent a nonce, without which
        // the answer could not be tied to this request.
        requireLibcrypto(single != nullptr && OCSP_copy_nonce(basic.get(), request.get()) == 1);
        if (order.second) {
            // The same certificate is given a second status. Reason and revocation time count only
            // for V_OCSP_CERTSTATUS_REVOKED, so the call is the same for a second "good".
            requireLibcrypto(OCSP_basic_add1_status(basic.get(), id, *order.second, OCSP_REVOKED_STATUS_KEYCOMPROMISE,
                                                    thisUpdate.get(), thisUpdate.get(), nullptr) != nullptr);
        }
        // The extension has to go in before OCSP_basic_sign, which signs what is there at that
        // moment.
        if (order.extension != AnswerOrder::Extension::None) {
            const auto type = own<ASN1_OBJECT_free>(OBJ_txt2obj("1.3.6.1.4.1.32473.7", 1));
            const auto value = own<ASN1_OCTET_STRING_free>(ASN1_OCTET_STRING_new());
            requireLibcrypto(ASN1_OCTET_STRING_set(value.get(), hex("0500").data(), 2) == 1);
            const auto extension = own<X509_EXTENSION_free>(
                X509_EXTENSION_create_by_OBJ(nullptr, type.get(), order.critical ? 1 : 0, value.get()));
            // The index -1 appends, so in the whole answer the extension stands behind the nonce
            // that was copied before.
            requireLibcrypto((order.extension == AnswerOrder::Extension::OfResponse
                                  ? OCSP_BASICRESP_add_ext(basic.get(), extension.get(), -1)
                                  : OCSP_SINGLERESP_add_ext(single, extension.get(), -1)) == 1);
        }
        const Identity& signer = order.signer ? *order.signer : delegate;
        // With no flags set, libcrypto adds the signer's certificate to the answer and sets
        // producedAt to the present, even where the order dates thisUpdate far back.
        requireLibcrypto(OCSP_basic_sign(basic.get(), libcryptoCertificate(signer.certificate).get(),
                                         libcryptoPrivateKey(signer.key).get(), EVP_sha256(), nullptr, 0) == 1);
        const auto response =
            own<OCSP_RESPONSE_free>(OCSP_response_create(OCSP_RESPONSE_STATUS_SUCCESSFUL, basic.get()));
        return toDer<i2d_OCSP_RESPONSE>(response.get());
    }

    // The members below depend on their order, which is the order of their construction: the
    // directory must run before `ca` can name its address, `crl` and `delegate` need `ca`, and the
    // constructor's body then publishes them all.
    Slapd directory;
    const OpenSsl openssl;
    const Verifier verifier;
    const Identity& root = TestPki::root();
    // Issued for each test, with the key of TestPki::ca(), because its CRL point has to name this
    // test's directory. Serial 02 is the one that ARevokedCaTakesItsUsersWithIt puts into the
    // root's list. OnlyAnIssuerWithCrlSignSignsTheCrl relies on the same name, key and serial to
    // swap this certificate for another.
    const Identity ca = issueCertificate({.subject = kCaName,
                                          .issuer = root,
                                          .key = TestPki::ca().key,
                                          .serial = "02",
                                          .extensions = caExtensions() + crlAt(directory.url(kRootDn))});
    // The numbers are CRLReason values: 1 is keyCompromise and 6 is certificateHold, which the
    // library reports with a status of its own. kRevoked comes first, and tests that edit the list
    // by path count on that.
    const ByteString crl = issueCrl({.issuer = ca, .revoked = {{kRevoked, 1}, {kOnHold, 6}}});
    const Identity delegate = issueCertificate({.issuer = ca, .extensions = responderExtensions()});
    // Declared last because its handler uses the other members: they exist before the first
    // request can come, and they are destroyed after the server.
    HttpServer responder{[this](const HttpRequest& request) { return respond(request.body); }};
};

// Each of the four sources must give the same three statuses: good, on hold and revoked.
TEST_F(Hierarchy, EverySourceGivesTheSameVerdicts) {
    const HttpServer web([&](const HttpRequest&) { return httpResponse(crl); });
    // The dead address and the live one are two names of the same point, as "URI.2" continues the
    // section that crlAt left open. The second has to be tried once the first fails.
    const std::string deadThenWeb = crlAt("ldap://127.0.0.1:" + std::to_string(unusedPort())) + "URI.2 = " + web.url();
    // OpenSSL makes a distribution point of its own from each item of this line. The first holds
    // just the CA's name and the second just a server, so neither is the full address of the list.
    const std::string nameThenServer = "crlDistributionPoints = dirName:dn, URI:" + directory.url() +
                                       "\n[dn]\nC=KR\nO=Larkspur\nOU=Test\nCN=Issuing CA\n";
    for (const std::string& source : {ldapCrl(), deadThenWeb, nameThenServer, ocspAt(responder)}) {
        SCOPED_TRACE(source);
        EXPECT_EQ(verifier.verify(user(kGood, source)), LARK_OK) << verifier.error();
        EXPECT_EQ(verifier.verify(user(kOnHold, source)), LARK_ERR_CERT_ON_HOLD);
        EXPECT_THAT(verifier.error(), HasSubstr("효력정지된 인증서입니다."));
        EXPECT_EQ(verifier.verify(user(kRevoked, source)), LARK_ERR_CERT_REVOKED);
        EXPECT_THAT(verifier.error(), HasSubstr("폐지 사유 : keyCompromise)"));
    }
    EXPECT_THAT(responder.requests().at(0).head,
                testing::StartsWith("POST / HTTP/1.0\r\nContent-Type: application/ocsp-request\r\nContent-Length: "));
}

/// An answer as a web server or proxy in front of the responder sends it: the head padded with ordinary fields of at
/// most 1 KiB each to exactly `headSize` octets, status line and blank line included.
ByteString withHeadOf(size_t headSize, ByteView answer) {
    // `split` lies behind the CRLF of the last field. `head` thus ends with a whole line, the
    // blank line is put back once the padding is in, and the body starts two octets further on.
    const size_t split = answer.text().find("\r\n\r\n") + 2;
    std::string head(answer.first(split).text());
    const std::string_view end = "\r\n";
    for (int i = 0; head.size() + end.size() < headSize; ++i) {
        const std::string name = "Set-Cookie: c" + std::to_string(i) + "=";
        // `room` is the length of a value that would fill the head with this one field, its CRLF
        // and the blank line included. For a head of 100 octets and a headSize of 1024, the name
        // takes 15, so room is 1024 - 100 - 2 - 15 - 2 = 905. The head then grows to 1022, and
        // `end` makes it 1024.
        const size_t room = headSize - head.size() - end.size() - name.size() - 2;
        if (room < 4) {  // too short for one more field: lengthen the last one
            head.insert(head.size() - 2, std::string(headSize - head.size() - end.size(), 'v'));
            break;
        }
        head += name + std::string(std::min<size_t>(room, 1000), 'v') + "\r\n";
    }
    head += end;
    return ByteString::concat({head, answer.from(split + 2)});
}

/// The head of an answer is read up to 16 KiB as real servers send it, from a responder and a CRL server alike; one
/// octet more is refused, where OpenSSL, which has no such bound, still takes it.
TEST_F(Hierarchy, AnAnswersHeadIsReadUpToItsBound) {
    const size_t bound = 16 * 1024;
    // Atomic because the servers' handlers read it on another thread while the test sets it for
    // the next round.
    std::atomic<size_t> headSize = 0;
    const HttpServer web([&](const HttpRequest&) { return withHeadOf(headSize, httpResponse(crl)); });
    // respond is called for the file that it leaves behind. The answer is taken from there and
    // wrapped anew, with the content type of an OCSP answer.
    const HttpServer proxy([&](const HttpRequest& request) {
        respond(request.body);
        return withHeadOf(headSize, httpResponse(openssl.get("response"), "application/ocsp-response"));
    });
    openssl.putIdentity("root", root);
    // Each row pairs the library's source and its refusal with a command that makes OpenSSL fetch
    // from the same server. Both commands read user.pem, which the loop writes.
    const struct {
        const char* name;
        std::string source;
        int refusal;
        std::string peer;
    } sources[] = {
        {"OCSP", ocspAt(proxy), LARK_ERR_OCSP_RECEIVE,
         "ocsp -issuer ca.pem -cert user.pem -CAfile root.pem -url " + proxy.url()},
        {"CRL", crlAt(web.url()), LARK_ERR_CRL_FETCH,
         "verify -crl_check -crl_download -CAfile root.pem -untrusted ca.pem user.pem"},
    };
    for (const auto& [name, source, refusal, peer] : sources) {
        const ByteString cert = user(kGood, source);
        openssl.put("user.pem", toPem("CERTIFICATE", cert));
        // The sizes lie on both sides of 2 KiB as well as of the bound: a head of 16384 octets
        // still passes and one of 16385 does not.
        for (const size_t size :
             {size_t{1024}, size_t{2048}, size_t{2049}, size_t{2600}, size_t{8192}, bound, bound + 1}) {
            SCOPED_TRACE(std::string(name) + ", a head of " + std::to_string(size));
            headSize = size;
            // A new handle for each size, so that nothing kept from an earlier round can stand in
            // for the download.
            const Verifier handle;
            prepare(handle);
            EXPECT_EQ(handle.verify(cert), size <= bound ? LARK_OK : refusal) << handle.error();
            const CommandResult taken = openssl.tryRun(peer);
            EXPECT_EQ(taken.status, 0) << taken.errors;
            EXPECT_THAT(taken.output, HasSubstr(std::string(name) == "OCSP" ? "user.pem: good" : "user.pem: OK"));
        }
    }
}

// The user's own list does not change. The root's new list names serial 02, the issuing CA, and
// the same verifier that has just accepted the certificate must refuse it. So the root's list is
// looked up again for the second verification.
TEST_F(Hierarchy, ARevokedCaTakesItsUsersWithIt) {
    const ByteString cert = user(kGood, ldapCrl());
    ASSERT_EQ(verifier.verify(cert), LARK_OK) << verifier.error();
    directory.publish(kRootDn, "authorityRevocationList", {issueCrl({.issuer = root, .revoked = {{"02", 2}}})});
    EXPECT_EQ(verifier.verify(cert), LARK_ERR_CERT_REVOKED);
    EXPECT_THAT(verifier.error(), HasSubstr("폐지된 인증기관 인증서가 있습니다. (일련번호 : 02"));
}

TEST_F(Hierarchy, ACrlCountsOnlyInItsTimeAndFromItsIssuer) {
    // It has the CA's name without being the CA. The list that it issues matches by issuer name,
    // so something more than the name has to be checked to refuse it.
    const Identity impostor = issueCertificate({.subject = kCaName, .issuer = {}, .extensions = caExtensions()});
    const std::pair<CrlOrder, int> cases[] = {
        {{.issuer = ca, .thisUpdate = "20220101000000Z", .nextUpdate = "20220101000000Z"}, LARK_OK},
        {{.issuer = ca, .thisUpdate = "20220101000001Z"}, LARK_ERR_CRL_NOT_YET_VALID},
        {{.issuer = ca, .nextUpdate = "20211231235959Z"}, LARK_ERR_CRL_EXPIRED},
        {{.issuer = ca, .extensions = "2.5.29.27 = critical,DER:020101\n"}, LARK_ERR_BAD_CRL},
        {{.issuer = ca, .extensions = "2.5.29.28 = critical,DER:300483020640\n"},
         LARK_ERR_CERT_STATUS_UNKNOWN},                                                        // some reasons
        {{.issuer = ca, .extensions = "2.5.29.28 = critical,DER:30058303077F80\n"}, LARK_OK},  // every reason
        // The same bits, all of them unused.
        {{.issuer = ca, .extensions = "2.5.29.28 = critical,DER:30058303087F80\n"}, LARK_ERR_BAD_CRL},
        {{.issuer = impostor}, LARK_ERR_BAD_CRL},
    };
    verifier.setTime("20220101000000Z");
    const ByteString cert = user(kGood, ldapCrl());
    for (const auto& [order, status] : cases) {
        directory.publish(kCaDn, "certificateRevocationList", {issueCrl(order)});
        EXPECT_EQ(verifier.verify(cert), status) << verifier.error();
    }
}

// A list's dates, and a revocation's, are told as written: before 1970 as after.
TEST_F(Hierarchy, ACrlIsToldByItsDatesAsWritten) {
    // The dates in the messages and in `date` are local times, so the literals below hold only in
    // a fixed zone.
    const ScopedEnv zone("TZ", "UTC");
    verifier.setTime("20220101000000Z");
    // The years reach past both ends of what simple clocks hold: 1950 and 1960 are negative as
    // seconds since 1970, and 2050 is beyond 32 signed bits, which end in 2038. The list is judged
    // by its dates before its entries matter, so neither row has any.
    const struct {
        CrlOrder order;
        int status;
        const char* detail;
    } cases[] = {
        {{.issuer = ca, .thisUpdate = "19500101000000Z", .nextUpdate = "19600101000000Z"},
         LARK_ERR_CRL_EXPIRED,
         "1960-01-01 00:00:00"},
        {{.issuer = ca, .thisUpdate = "20500101000000Z", .nextUpdate = "20510101000000Z"},
         LARK_ERR_CRL_NOT_YET_VALID,
         "2050-01-01 00:00:00"},
    };
    const ByteString cert = user(kRevoked, ldapCrl());
    for (const auto& [order, status, detail] : cases) {
        directory.publish(kCaDn, "certificateRevocationList", {issueCrl(order)});
        EXPECT_EQ(verifier.verify(cert), status) << verifier.error();
        EXPECT_THAT(verifier.error(), HasSubstr(detail));
    }

    // This list is in force, and only the revocation itself is dated 1950. LARK_OK from the export
    // means that the status was found, not that the certificate is good.
    directory.publish(kCaDn, "certificateRevocationList",
                      {issueCrl({.issuer = ca, .revoked = {{kRevoked, 1, "19500101000000Z"}}})});
    char date[LARK_REVOCATION_DATE_SIZE] = "";
    int reason = 0;
    EXPECT_EQ(LARK_CERT_CheckStatByCRL(verifier, In(cert), date, &reason), LARK_OK) << verifier.error();
    EXPECT_EQ(reason, LARK_REVOKED_KEY_COMPROMISE);
    EXPECT_STREQ(date, "1950-01-01 00:00:00");
}

// RFC 5280, 6.3.3: a list speaks for the reasons that both its distribution point and its issuingDistributionPoint
// name, each of them every reason when it names none. While some reason is left over, a certificate that the list
// does not name has no known status; one that it names is revoked, whatever the reasons.
TEST_F(Hierarchy, AListSpeaksOnlyForTheReasonsOfItsPoint) {
    // Seven of the eight reasons. AACompromise is left out so that a row can show that a single
    // missing one leaves the status unknown.
    const std::string every =
        "keyCompromise, CACompromise, affiliationChanged, superseded, cessationOfOperation, certificateHold, "
        "privilegeWithdrawn";
    const auto pointFor = [&](const std::string& reasons) {
        // `reasons` belongs to the [dp] section and has to stand before [names] opens, or it would
        // be taken for a name.
        return "crlDistributionPoints = dp\n[dp]\nfullname = @names\nreasons = " + reasons +
               "\n[names]\nURI.1 = " + directory.url(kCaDn) + "\n";
    };
    const std::string someInTheList = "2.5.29.28 = critical,DER:300483020640\n";     // keyCompromise
    const std::string everyInTheList = "2.5.29.28 = critical,DER:30058303077F80\n";  // all eight
    // The reasons covered are those common to the point and the list. With keyCompromise at the
    // point and every reason in the list, keyCompromise is covered, seven are left over, and the
    // certificate that is not listed has no known status.
    const struct {
        const char* name;
        std::string point;
        std::string list;  ///< its extension lines beside the authority key identifier
        int status;        ///< of the certificate that is not listed
    } cases[] = {
        {"no reasons", ldapCrl(), "", LARK_OK},
        {"keyCompromise alone", pointFor("keyCompromise"), "", LARK_ERR_CERT_STATUS_UNKNOWN},
        {"all but aACompromise", pointFor(every), "", LARK_ERR_CERT_STATUS_UNKNOWN},
        {"every reason", pointFor(every + ", AACompromise"), "", LARK_OK},
        {"every reason, the list keyCompromise", pointFor(every + ", AACompromise"), someInTheList,
         LARK_ERR_CERT_STATUS_UNKNOWN},
        {"no reasons, the list every one", ldapCrl(), everyInTheList, LARK_OK},
        {"keyCompromise, the list every one", pointFor("keyCompromise"), everyInTheList, LARK_ERR_CERT_STATUS_UNKNOWN},
        {"keyCompromise in both", pointFor("keyCompromise"), someInTheList, LARK_ERR_CERT_STATUS_UNKNOWN},
    };
    openssl.putIdentity("root", root);
    for (const auto& [name, point, list, status] : cases) {
        SCOPED_TRACE(name);
        // kRevoked is in every one of these lists, so its verdict stays the same in all rows while
        // that of kGood follows the reasons.
        const ByteString published = issueCrl(
            {.issuer = ca, .revoked = {{kRevoked, 1}}, .extensions = "authorityKeyIdentifier = keyid\n" + list});
        directory.publish(kCaDn, "certificateRevocationList", {published});
        openssl.put("crl.pem", toPem("X509 CRL", published));
        for (const char* serial : {kGood, kRevoked}) {
            const ByteString cert = user(serial, point);
            // OpenSSL agrees: it finds no list for the reasons left over.
            openssl.put("user.pem", toPem("CERTIFICATE", cert));
            const CommandResult peer = openssl.tryRun(
                "verify -crl_check -extended_crl -CAfile root.pem -untrusted ca.pem -CRLfile crl.pem user.pem");
            // OpenSSL's three outcomes stand for ours: revoked, good, and no list for the reasons
            // left over, which is our LARK_ERR_CERT_STATUS_UNKNOWN.
            const char* verdict = serial == kRevoked  ? "certificate revoked"
                                  : status == LARK_OK ? "user.pem: OK"
                                                      : "unable to get certificate CRL";
            EXPECT_THAT(peer.output + peer.errors, HasSubstr(verdict)) << serial;
            const int expected = serial == kRevoked ? LARK_ERR_CERT_REVOKED : status;
            EXPECT_EQ(verifier.verify(cert), expected) << serial << ": " << verifier.error();
            char date[LARK_REVOCATION_DATE_SIZE] = "";
            int reason = 0;
            EXPECT_EQ(LARK_CERT_CheckStatByCRL(verifier, In(cert), date, &reason),
                      serial == kRevoked ? LARK_OK : status)
                << serial;
            EXPECT_EQ(reason, serial == kRevoked ? LARK_REVOKED_KEY_COMPROMISE : LARK_NOT_REVOKED);
        }
    }
}

// The reasons of a point are the bits that its BIT STRING names: the padding behind the last one names none, and
// unused (bit 0) is no reason.
TEST_F(Hierarchy, APointsReasonsAreTheBitsThatItNames) {
    // The first content octet counts the unused bits at the end. 077F80 leaves nine bits, 0 to 8,
    // with 1 to 8 set: every reason. 077F7F also leaves nine, but its second octet starts with 0,
    // so bit 8, aACompromise, is not set and the ones behind it are padding. 017F leaves seven
    // bits, and bit 7, privilegeWithdrawn, falls into the padding. The tag 81 is the primitive
    // form; A1 is the constructed one, with a whole BIT STRING inside.
    const std::pair<const char*, int> cases[] = {
        {"8102 0780", LARK_ERR_CERT_STATUS_UNKNOWN},         // unused alone
        {"8103 077F80", LARK_OK},                            // all eight
        {"8103 07FFFF", LARK_OK},                            // unused too, and the padding set
        {"8103 077F7F", LARK_ERR_CERT_STATUS_UNKNOWN},       // aACompromise only in the padding
        {"8102 017F", LARK_ERR_CERT_STATUS_UNKNOWN},         // privilegeWithdrawn only in the padding
        {"8104 007F80FF", LARK_OK},                          // and bits that name no reason
        {"8101 00", LARK_ERR_CERT_STATUS_UNKNOWN},           // no bit
        {"A105 0303077F80", LARK_OK},                        // constructed
        {"A104 03020040", LARK_ERR_CERT_STATUS_UNKNOWN},     // constructed, keyCompromise
        {"8100", LARK_ERR_BAD_CRL_DP},                       // no count of unused bits
        {"A109 0302007F 03030700 80", LARK_ERR_BAD_CRL_DP},  // two segments
    };
    const ByteString published =
        issueCrl({.issuer = ca, .revoked = {{kRevoked, 1}}, .extensions = "authorityKeyIdentifier = keyid\n"});
    directory.publish(kCaDn, "certificateRevocationList", {published});
    for (const auto& [reasons, status] : cases) {
        SCOPED_TRACE(reasons);
        // Written out by hand so that the octets of `reasons` go in unchanged. The layers are the
        // DistributionPoint (30), its distributionPoint field (A0), the fullName in that (A0) and
        // a URI (86), with the reasons behind as the next field.
        const ByteString point = tlv(0x30, {tlv(0xA0, {tlv(0xA0, {tlv(0x86, {directory.url(kCaDn)})})}), hex(reasons)});
        const std::string extension = "2.5.29.31 = DER:" + std::string(toHex(tlv(0x30, {point})).text()) + "\n";
        for (const char* serial : {kGood, kRevoked}) {
            const ByteString cert = user(serial, extension);
            // An unreadable point is refused before any list is asked, hence the same status for
            // both serials. Once the point is read, a listed certificate is revoked even where the
            // reasons do not suffice to call another one good.
            const bool read = status != LARK_ERR_BAD_CRL_DP;
            EXPECT_EQ(verifier.verify(cert), read && serial == kRevoked ? LARK_ERR_CERT_REVOKED : status) << serial;
            char date[LARK_REVOCATION_DATE_SIZE] = "";
            int reason = 0;
            EXPECT_EQ(LARK_CERT_CheckStatByCRL(verifier, In(cert), date, &reason),
                      read && serial == kRevoked ? LARK_OK : status)
                << serial;
        }
    }
}

// A list that names its point in an issuingDistributionPoint speaks for that point's reasons wherever it was found:
// the keyCompromise list of one point, put where another point is served, does not stand for every reason.
TEST_F(Hierarchy, AListFoundElsewhereSpeaksForThePointThatItNames) {
    // Nothing listens at this address, so the first point never yields a list. What the test
    // publishes is found at the second.
    const std::string elsewhere = "http://127.0.0.1:" + std::to_string(unusedPort()) + "/compromise.crl";
    const std::string points =
        "crlDistributionPoints = dp1, dp2\n[dp1]\nfullname = @names1\nreasons = keyCompromise\n"
        "[names1]\nURI.1 = " +
        elsewhere + "\n[dp2]\nfullname = @names2\n[names2]\nURI.1 = " + directory.url(kCaDn) + "\n";
    // The list says by itself which point it belongs to. The test publishes it in the directory in
    // either case, and just the name inside changes.
    const auto namingItself = [&](const std::string& url) {
        return issueCrl({.issuer = ca,
                         .revoked = {{kRevoked, 1}},
                         .extensions = "authorityKeyIdentifier = keyid\nissuingDistributionPoint = critical,@idp\n"
                                       "[idp]\nfullname = @idpnames\n[idpnames]\nURI.1 = " +
                                       url + "\n"});
    };
    // The second row's list is fetched from the point for every reason but names the one for
    // keyCompromise. It covers that reason alone, and the rest stay open: the good certificate has
    // no known status, and the listed one is revoked all the same.
    const std::pair<std::string, int> cases[] = {
        {directory.url(kCaDn), LARK_OK},            // the list of the point it was found at
        {elsewhere, LARK_ERR_CERT_STATUS_UNKNOWN},  // that of the keyCompromise point
    };
    for (const auto& [named, status] : cases) {
        SCOPED_TRACE(named);
        directory.publish(kCaDn, "certificateRevocationList", {namingItself(named)});
        EXPECT_EQ(verifier.verify(user(kGood, points)), status) << verifier.error();
        EXPECT_EQ(verifier.verify(user(kRevoked, points)), LARK_ERR_CERT_REVOKED) << verifier.error();
    }
}

// RFC 5280, 5.1.1.2 and 5.1.1.3: the signatureAlgorithm beside the signed part is the one in it, and the signature is
// whole octets; in the root's ARL as in the CA's CRL.
TEST_F(Hierarchy, AListIsSignedAsItsSignedPartSays) {
    openssl.putIdentity("root", root);
    // The signed part is the same in every row, and so is the key. The first row shows that
    // signedBy makes a list that passes, which leaves the one change in each other row as the
    // ground for its refusal.
    const struct {
        const char* name;
        ByteString algorithm;
        u8 unusedBits;
        int status;
    } cases[] = {
        {"as signed", kSha256WithRsa, 0, LARK_OK},
        {"sha1RSA beside it", algorithmId("1.2.840.113549.1.1.5"), 0, LARK_ERR_BAD_CRL},
        {"md5RSA beside it", algorithmId("1.2.840.113549.1.1.4"), 0, LARK_ERR_BAD_CRL},
        {"an unknown algorithm beside it", algorithmId("1.2.3.4", ""), 0, LARK_ERR_BAD_CRL},
        {"PSS beside it", algorithmId("1.2.840.113549.1.1.10", "3000"), 0, LARK_ERR_BAD_CRL},
        {"a signature with an unused bit", kSha256WithRsa, 1, LARK_ERR_BAD_CRL},
    };
    for (const auto& [name, algorithm, unusedBits, status] : cases) {
        SCOPED_TRACE(name);
        directory.publish(kCaDn, "certificateRevocationList", {signedBy("ca", derAt(crl, {0}), algorithm, unusedBits)});
        expectVerdicts(ldapCrl(), status);
        // The sound CRL goes back before the ARL is spoilt, and the sound ARL goes back at the end
        // of the round. Each verification thus meets one altered list at most, and a refusal can
        // be put down to it.
        directory.publish(kCaDn, "certificateRevocationList", {crl});
        directory.publish(kRootDn, "authorityRevocationList",
                          {signedBy("root", derAt(TestPki::rootCrl(), {0}), algorithm, unusedBits)});
        EXPECT_EQ(verifier.verify(user(kGood, ldapCrl())), status) << verifier.error();
        directory.publish(kRootDn, "authorityRevocationList", {TestPki::rootCrl()});
    }
}

// An RSA signature is no other: the algorithm that a certificate names, in its TBSCertificate and beside it alike, is
// of the type of its issuer's key.
TEST_F(Hierarchy, ACertificateIsSignedWithTheTypeOfKeyThatItNames) {
    // The place of `signature` in a TBSCertificate: version, serial number, signature, issuer,
    // validity, subject, counted from 0.
    constexpr size_t kSignatureField = 2;
    const std::pair<ByteString, int> cases[] = {
        {kSha256WithRsa, LARK_OK},
        {algorithmId("1.2.840.10045.4.3.2", ""), LARK_ERR_PATH_INVALID},  // ecdsa-with-SHA256
        {algorithmId("1.2.410.200004.1.38", ""), LARK_ERR_PATH_INVALID},  // KCDSA with SHA-256
    };
    for (const auto& [algorithm, status] : cases) {
        // The algorithm is changed inside the signed part first, and the part is then signed again
        // with the same algorithm beside it. Both places agree, so what remains wrong is that the
        // CA's key is an RSA key.
        const ByteString tbs = derReplace(derAt(user(kGood, ldapCrl()), {0}), {kSignatureField}, algorithm);
        const ByteString cert = signedBy("ca", tbs, algorithm);
        EXPECT_EQ(verifier.verify(cert), status) << toHex(algorithm).c_str() << verifier.error();
    }
}

// X.690 8.6.2.2: a key usage named in the unused bits of the BIT STRING is not there, so it grants nothing.
TEST_F(Hierarchy, OnlyAnIssuerWithCrlSignSignsTheCrl) {
    // keyCertSign is bit 5 and cRLSign bit 6 of the usage. In 03:02:01:06 one bit is unused and 06
    // sets both. With two bits unused only bits 0 to 5 count, so the same 06 still grants
    // keyCertSign while its cRLSign falls into the unused part.
    const std::pair<const char*, int> cases[] = {
        {"03:02:01:06", LARK_OK},           // keyCertSign, cRLSign
        {"03:02:02:04", LARK_ERR_BAD_CRL},  // keyCertSign
        {"03:02:02:06", LARK_ERR_BAD_CRL},  // keyCertSign, and cRLSign in an unused bit
    };
    for (const auto& [usage, status] : cases) {
        SCOPED_TRACE(usage);
        // The certificate keeps the CA's name, key and serial, so that the users and the CRL that
        // `ca` signed still fit it. The key usage is what differs.
        const Identity issuer = issueCertificate(
            {.subject = kCaName,
             .issuer = root,
             .key = TestPki::ca().key,
             .serial = "02",
             .extensions = caExtensions() + "keyUsage = critical,DER:" + usage + "\n" + crlAt(directory.url(kRootDn))});
        directory.publish(kCaDn, "cACertificate", {issuer.certificate});
        // Without the CA certificate that an earlier case cached.
        const Verifier fresh;
        prepare(fresh);
        expectVerdicts(fresh, ldapCrl(), status);
    }
}

TEST_F(Hierarchy, ACrlThatCannotBeReadInFullIsRefused) {
    // The place of revokedCertificates in a TBSCertList: version, signature, issuer, thisUpdate,
    // nextUpdate, then the list, counted from 0. The count holds as long as the list has a version
    // and a nextUpdate.
    constexpr size_t kRevokedList = 5;
    const ByteString tbs = derAt(crl, {0});
    const ByteString entries = derContents(derAt(tbs, {kRevokedList}));
    // The entries stay as they are and just the tag around them changes. A0 is the tag of
    // crlExtensions, so there the two entries are taken for that field, which must hold exactly
    // one element. The other wrong tags belong to no field.
    const auto listedUnder = [&](u8 tag) { return resigned(derReplace(tbs, {kRevokedList}, tlv(tag, {entries}))); };
    // The extension sits in the entry of serial 1F, which neither certificate has. A refusal
    // therefore shows that entries about other certificates are looked at too.
    const auto withEntry = [&](const std::string& extension) {
        return issueCrl({.issuer = ca, .revoked = {{"1F", 1, "20210101000000Z", extension}, {kRevoked, 1}}});
    };
    const struct {
        ByteString list;
        int status;
        const char* detail;
    } cases[] = {
        {listedUnder(0x30), LARK_OK, ""},
        {listedUnder(0x31), LARK_ERR_BAD_CRL, "Component No(5) is none of the fields."},
        {listedUnder(0xA0), LARK_ERR_BAD_CRL, "m_crlExtensions(19),The EXPLICIT tag does not hold exactly one"},
        {listedUnder(0xA1), LARK_ERR_BAD_CRL, "Component No(5) is none of the fields."},
        {withEntry("1.2.3.4 = DER:0500"), LARK_OK, ""},
        {withEntry("1.2.3.4 = critical,DER:0500"), LARK_ERR_BAD_CRL,
         "CRL Entry Extension(1 2 3 4, critical) is UNKNOWN"},
    };
    // The directory would check the syntax.
    ByteView served;
    const HttpServer web([&](const HttpRequest&) { return httpResponse(served); });
    for (const auto& [list, status, detail] : cases) {
        SCOPED_TRACE(detail);
        served = list;
        for (const char* serial : {kGood, kRevoked}) {
            const ByteString cert = user(serial, crlAt(web.url()));
            char date[LARK_REVOCATION_DATE_SIZE] = "";
            int reason = 0;
            const int expected = status == LARK_OK && serial == kRevoked ? LARK_ERR_CERT_REVOKED : status;
            EXPECT_EQ(verifier.verify(cert), expected) << verifier.error();
            // A usable list gives no message to compare. For the others, both serials have to fail
            // with the same text and through both exports.
            if (status == LARK_OK) continue;
            EXPECT_THAT(verifier.error(), HasSubstr("잘못된 인증서 폐지 목록(CRL) 입니다. <zephlib> "));
            EXPECT_THAT(verifier.error(), HasSubstr(detail));
            EXPECT_EQ(LARK_CERT_CheckStatByCRL(verifier, In(cert), date, &reason), status);
            EXPECT_EQ(reason, LARK_NOT_REVOKED);
        }
    }
}

// A critical extension that the library does not act on refuses the whole list, in the list or in any entry, before an
// entry is read: each of these may mean that the list does not cover the certificate. Beside each row, the verdict of
// `openssl verify -crl_check` on the revoked certificate, where OpenSSL has one of its own.
TEST_F(Hierarchy, ACriticalExtensionNotActedOnRefusesTheList) {
    constexpr char kRevokedVerdict[] = "certificate revoked";
    constexpr char kUnhandled[] = "unhandled critical CRL extension";
    const struct {
        const char* name;
        std::string extension;  // a line of x509v3_config(5), without "critical,"
        bool isEntry;
        int critical;                 // our status for the revoked certificate, the extension marked critical
        const char* opensslCritical;  // OpenSSL's error then; none where it gives no answer of its own
    } cases[] = {
        {"crlScope", "2.5.29.44 = DER:3000", false, LARK_ERR_BAD_CRL, kUnhandled},
        {"statusReferrals", "2.5.29.45 = DER:3000", false, LARK_ERR_BAD_CRL, kUnhandled},
        {"cRLStreamIdentifier", "2.5.29.40 = DER:020101", false, LARK_ERR_BAD_CRL, kUnhandled},
        {"orderedList", "2.5.29.47 = DER:0A0100", false, LARK_ERR_BAD_CRL, kUnhandled},
        {"deltaInfo", "2.5.29.53 = DER:3000", false, LARK_ERR_BAD_CRL, kUnhandled},
        {"baseUpdateTime", "2.5.29.51 = DER:180F32303231303130313030303030305A", false, LARK_ERR_BAD_CRL, kUnhandled},
        {"freshestCRL", "2.5.29.46 = DER:3000", false, LARK_ERR_BAD_CRL, nullptr},
        {"authorityInfoAccess", "1.3.6.1.5.5.7.1.1 = DER:3000", false, LARK_ERR_BAD_CRL, kUnhandled},
        {"an unknown one", "1.3.6.1.4.1.32473.10 = DER:0500", false, LARK_ERR_BAD_CRL, kUnhandled},
        {"invalidityDate", "2.5.29.24 = DER:180F32303230303130313030303030305A", true, LARK_ERR_BAD_CRL, kUnhandled},
        {"holdInstructionCode", "2.5.29.23 = DER:06072A8648CE380201", true, LARK_ERR_BAD_CRL, kUnhandled},
        {"an unknown entry one", "1.3.6.1.4.1.32473.10 = DER:0500", true, LARK_ERR_BAD_CRL, kUnhandled},
        {"reasonCode", "2.5.29.21 = DER:0A0101", true, LARK_ERR_CERT_REVOKED, nullptr},
    };
    // Holds its own copy, since each round assigns a list that exists nowhere else.
    ByteString served;
    const HttpServer web([&](const HttpRequest&) { return httpResponse(served); });
    openssl.putIdentity("root", root);
    // `x509` prints just the certificate, so chain.pem is the root followed by the issuing CA, and
    // one -CAfile brings both.
    openssl.put("chain.pem", openssl.run("x509 -in root.pem") + openssl.run("x509 -in ca.pem"));
    for (const auto& row : cases) {
        for (const bool isCritical : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (isCritical ? ", critical" : ""));
            const std::string line =
                isCritical ? std::string(row.extension).replace(row.extension.find("= ") + 2, 0, "critical,")
                           : row.extension;
            served =
                row.isEntry
                    // The entry's own reasonCode is the row's where the row is one (an extension is there once).
                    ? issueCrl(
                          {.issuer = ca,
                           .revoked = {{"1F", row.extension.starts_with("2.5.29.21 ") ? std::nullopt : std::optional(1),
                                        "20210101000000Z", line},
                                       {kRevoked, 1}}})
                    : issueCrl({.issuer = ca,
                                .revoked = {{kRevoked, 1}},
                                .extensions = "authorityKeyIdentifier = keyid\n" + line + "\n"});
            // Without the critical flag none of these extensions stands in the way, so the list
            // counts as if the extension were not there. This is the control for the critical half
            // of each row.
            const int revoked = isCritical ? row.critical : LARK_ERR_CERT_REVOKED;
            for (const char* serial : {kGood, kRevoked}) {
                const ByteString cert = user(serial, crlAt(web.url()));
                // A refused list leaves the good certificate without a verdict too. In the one row
                // whose critical extension is acted on, reasonCode, the good certificate stays
                // good.
                const int expected = serial == kRevoked || revoked == LARK_ERR_BAD_CRL ? revoked : LARK_OK;
                EXPECT_EQ(verifier.verify(cert), expected) << serial << verifier.error();
                char date[LARK_REVOCATION_DATE_SIZE] = "";
                int reason = 0;
                EXPECT_EQ(LARK_CERT_CheckStatByCRL(verifier, In(cert), date, &reason),
                          expected == LARK_ERR_CERT_REVOKED ? LARK_OK : expected);
                EXPECT_EQ(reason, expected == LARK_ERR_CERT_REVOKED ? LARK_REVOKED_KEY_COMPROMISE : LARK_NOT_REVOKED);
                // The table holds OpenSSL's verdict on the revoked certificate alone. A null there
                // means that the row makes no claim about OpenSSL, and the comparison is left out.
                if (serial != kRevoked) continue;
                openssl.put("cert.der", cert);
                openssl.put("crl.der", served);
                // The certificate and the list are DER, and the command below is given PEM files,
                // so both are converted first.
                openssl.run("x509 -inform DER -in cert.der -out cert.pem");
                openssl.run("crl -inform DER -in crl.der -out crl.pem");
                const CommandResult verdict =
                    openssl.tryRun("verify -crl_check -CAfile chain.pem -CRLfile crl.pem cert.pem");
                const char* theirs = isCritical ? row.opensslCritical : kRevokedVerdict;
                if (theirs) {
                    EXPECT_THAT(verdict.output + verdict.errors, HasSubstr(theirs));
                }
            }
        }
    }
}

// Only an entry in plain DER is passed over without decoding; in any other shape it is decoded in full, and one that
// does not decode, or that hides a critical extension, bars the list.
TEST_F(Hierarchy, AnEntryOutsideThePlainShapeIsDecodedInFull) {
    constexpr size_t kRevokedList = 5;
    // An entry with two extensions, a reasonCode and behind it an unknown critical one. It is
    // about serial 1F, so it decides nothing about the certificates checked and can only spoil the
    // list.
    const ByteString demanding =
        derChildren(
            derAt(issueCrl({.issuer = ca, .revoked = {{"1F", 1, "20210101000000Z", "1.2.3.4 = critical,DER:0500"}}}),
                  {0, kRevokedList}))
            .front();
    // The paths below count within the entry: serial (0), revocationDate (1), extensions (2). {2,
    // 1} is then the unknown extension, and {2, 1, 1} its critical flag, between its OID and its
    // value.
    const ByteString& extensions = derAt(demanding, {2});
    const ByteString& demand = derAt(extensions, {1});
    const ByteString tbs = derAt(crl, {0});
    const ByteString entries = derContents(derAt(tbs, {kRevokedList}));
    ByteView served;
    const HttpServer web([&](const HttpRequest&) { return httpResponse(served); });
    // The first row drops the unknown extension and so gives the entry in its usual shape. A
    // critical flag written out as FALSE is also accepted, although DER leaves a default value
    // out. Each other row makes one edit that a quick look at the entry might miss: a flag in
    // constructed form, extensions under a different tag, a missing date, or the flag put behind
    // the value.
    const struct {
        const char* name;
        ByteString entry;
        int status;
        const char* detail;
    } cases[] = {
        {"as OpenSSL writes it", derReplace(demanding, {2, 1}, {}), LARK_OK, ""},
        {"a critical flag of FALSE", derReplace(demanding, {2, 1, 1}, hex("010100")), LARK_OK, ""},
        {"with a critical extension", demanding, LARK_ERR_BAD_CRL, "CRL Entry Extension(1 2 3 4, critical) is UNKNOWN"},
        {"a critical BOOLEAN in constructed form", derReplace(demanding, {2, 1, 1}, hex("2103 0101FF")),
         LARK_ERR_BAD_CRL, "parseCertList-extension(5"},
        {"extensions under [0]", derReplace(demanding, {2}, tlv(0xA0, {extensions})), LARK_ERR_BAD_CRL,
         "Component No(2) is none of the fields."},
        {"extensions under [3]", derReplace(demanding, {2}, tlv(0xA3, {extensions})), LARK_ERR_BAD_CRL,
         "Component No(2) is none of the fields."},
        {"extensions under [APPLICATION 0]", derReplace(demanding, {2}, tlv(0x60, {extensions})), LARK_ERR_BAD_CRL,
         "Component No(2) is none of the fields."},
        {"without revocationDate", derReplace(demanding, {1}, {}), LARK_ERR_BAD_CRL, "parseCertList-revokedCert(51)"},
        {"the critical flag last",
         derReplace(demanding, {2, 1}, tlv(0x30, {derAt(demand, {0}), derAt(demand, {2}), derAt(demand, {1})})),
         LARK_ERR_BAD_CRL, "parseCertList-extension(51)"},
    };
    for (const auto& [name, entry, status, detail] : cases) {
        SCOPED_TRACE(name);
        // The edited entry goes before the two of the fixture's list, so it has to be got past
        // before kRevoked is found. `list` must outlive the verifications, because `served` only
        // points to it.
        const ByteString list = resigned(derReplace(tbs, {kRevokedList}, tlv(0x30, {entry, entries})));
        served = list;
        expectVerdicts(crlAt(web.url()), status, detail);
    }
}

// A serial is a minimal INTEGER (X.690 8.3.1, 8.3.2) on either side, and compares by its value less the sign: no
// padding makes another number of the same value, or hides it.
TEST_F(Hierarchy, SerialNumbersCompareByValue) {
    const ByteString tbs = derAt(crl, {0});
    // The path {5, 0, 0} is the serial of the first entry, which is kRevoked's. The new number
    // takes its place, so 2002 itself is no longer listed.
    const auto listing = [&](const char* serial) {
        return resigned(derReplace(tbs, {5, 0, 0}, tlv(0x02, {hex(serial)})));
    };
    // In a TBSCertificate the serial is element 1, behind the version. The certificate is signed
    // again, since the signature covers the serial.
    const auto numbered = [&](const char* serial) {
        const ByteString cert = user(kRevoked, ldapCrl());
        return resignedCertificate(derReplace(derAt(cert, {0}), {1}, tlv(0x02, {hex(serial)})));
    };
    // FF1234 is minimal: the octet FF is needed to make 1234 negative. FFFF1234 starts with nine
    // equal bits and is padded, as is 00002002. 00A002 and A002 differ by the sign octet alone and
    // count as one number. 200200 starts with the octets of 2002 and must not match it. A padded
    // serial in the list spoils the list, and one in the certificate spoils the certificate, which
    // gives two different errors.
    const struct {
        const char* name;
        ByteString list;
        ByteString cert;
        int status;
    } cases[] = {
        {"as OpenSSL writes both", crl, user(kRevoked, ldapCrl()), LARK_ERR_CERT_REVOKED},
        {"a negative serial on both sides", listing("FF1234"), numbered("FF1234"), LARK_ERR_CERT_REVOKED},
        {"the sign ignored", listing("00A002"), numbered("A002"), LARK_ERR_CERT_REVOKED},
        {"another number", listing("2001"), numbered("2002"), LARK_OK},
        {"a longer number", crl, numbered("200200"), LARK_OK},
        {"a padded entry", listing("00002002"), user(kRevoked, ldapCrl()), LARK_ERR_BAD_CRL},
        {"a padded negative entry", listing("FFFF1234"), numbered("FF1234"), LARK_ERR_BAD_CRL},
        {"three FFs", listing("FFFFFF1234"), numbered("FF1234"), LARK_ERR_BAD_CRL},
        {"an empty entry", listing(""), numbered("00"), LARK_ERR_BAD_CRL},
        {"a padded certificate", crl, numbered("00002002"), LARK_ERR_BAD_CERT},
        {"a padded negative certificate", listing("FF1234"), numbered("FFFF1234"), LARK_ERR_BAD_CERT},
    };
    for (const auto& [name, list, cert, status] : cases) {
        SCOPED_TRACE(name);
        directory.publish(kCaDn, "certificateRevocationList", {list});
        EXPECT_EQ(verifier.verify(cert), status) << verifier.error();
        char date[LARK_REVOCATION_DATE_SIZE] = "";
        int reason = 0;
        // A revoked certificate is an answer as well: there the export returns LARK_OK and puts
        // the revocation into `reason`. With any other status `reason` is not looked at.
        const bool answers = status == LARK_OK || status == LARK_ERR_CERT_REVOKED;
        EXPECT_EQ(LARK_CERT_CheckStatByCRL(verifier, In(cert), date, &reason), answers ? LARK_OK : status);
        if (answers) {
            EXPECT_EQ(reason, status == LARK_OK ? LARK_NOT_REVOKED : LARK_REVOKED_KEY_COMPROMISE);
        }
    }
}

// An entry extension's value is one element as well (RFC 5280, 4.1): nothing may follow the reason there unread.
TEST_F(Hierarchy, AnEntryExtensionValueIsOneElement) {
    // The path {5, 0, 2, 0, 1} leads to the first entry, its extensions, the first of them and its
    // value. The value is element 1 there because the reasonCode is not critical and has no flag
    // before it.
    const ByteString tbs = derAt(crl, {0});
    const ByteString reason = derAt(tbs, {5, 0, 2, 0, 1});
    const struct {
        const char* name;
        ByteString value;
        int status;
    } cases[] = {
        {"as OpenSSL writes it", reason, LARK_ERR_CERT_REVOKED},
        {"with a NULL after the reason", tlv(0x04, {derContents(reason), hex("0500")}), LARK_ERR_BAD_CRL},
    };
    for (const auto& [name, value, status] : cases) {
        SCOPED_TRACE(name);
        directory.publish(kCaDn, "certificateRevocationList", {resigned(derReplace(tbs, {5, 0, 2, 0, 1}, value))});
        EXPECT_EQ(verifier.verify(user(kRevoked, ldapCrl())), status) << verifier.error();
    }
}

// RFC 5280, 5.2.5: each field in its place, once; nothing else.
TEST_F(Hierarchy, AnIssuingDistributionPointIsReadFieldByField) {
    // 30 is the SEQUENCE, and each field in it is a context tag with one octet of content, FF for
    // TRUE and 00 for FALSE. A FALSE that is written out is read like one left out, as the second
    // row shows. Where a field comes twice or too late, a reader that took just the fields it
    // looks for could miss the second value.
    const std::pair<const char*, int> cases[] = {
        {"3003 8101FF", LARK_OK},                  // onlyContainsUserCerts
        {"3006 8101FF 850100", LARK_OK},           // and onlyContainsAttributeCerts FALSE
        {"3006 850100 8101FF", LARK_ERR_BAD_CRL},  // the same out of order
        {"3006 850100 8201FF", LARK_ERR_BAD_CRL},  // onlyContainsCACerts behind another field
        {"3006 820100 8201FF", LARK_ERR_BAD_CRL},  // twice, the second TRUE
        {"3006 8101FF 8101FF", LARK_ERR_BAD_CRL},  // twice
        {"3003 890100", LARK_ERR_BAD_CRL},         // unknown
        {"3006 8101FF 890100", LARK_ERR_BAD_CRL},  // unknown, last
    };
    for (const auto& [value, status] : cases) {
        SCOPED_TRACE(value);
        // The way through hex() and back drops the blanks that set the fields apart in the table,
        // so that plain digits follow "DER:".
        const std::string line = "2.5.29.28 = critical,DER:" + std::string(toHex(hex(value)).text()) + "\n";
        directory.publish(
            kCaDn, "certificateRevocationList",
            {issueCrl(
                {.issuer = ca, .revoked = {{kRevoked, 1}}, .extensions = "authorityKeyIdentifier = keyid\n" + line})});
        expectVerdicts(ldapCrl(), status, status == LARK_OK ? "" : "parseCertList-idp(37)");
    }
}

// RFC 5280, 6.3.3 b 2 i: over HTTP the query names the partition, and one partition does not answer for another. In
// an LDAP URL what follows '?' names the attribute, not the list.
TEST_F(Hierarchy, APartitionAnswersOnlyForItsOwnCertificates) {
    // The server gives the same list whatever the path and query of the request. A list of one
    // partition can thus be delivered at the address of another, and only the name inside the list
    // gives it away.
    ByteView served;
    const HttpServer web([&](const HttpRequest&) { return httpResponse(served); });
    const auto scopedTo = [&](const std::string& url) {
        return issueCrl({.issuer = ca,
                         .revoked = {{kRevoked, 1}},
                         .extensions = "authorityKeyIdentifier = keyid\nissuingDistributionPoint = critical,@idp\n"
                                       "[idp]\nfullname = @idpnames\n[idpnames]\nURI.1 = " +
                                       url + "\n"});
    };
    const std::string second = web.url("/c.crl?part=2");
    // `named` is what the list says of itself, and `ofCertificate` is where the certificate sends
    // the verifier. Over HTTP the two must agree in the query too, in both directions: a list for
    // part 2 does not answer for the whole, nor the whole for part 2.
    const struct {
        const char* name;
        std::string named;
        std::string ofCertificate;
        int status;
    } cases[] = {
        {"its own partition", second, second, LARK_OK},
        {"another partition", web.url("/c.crl?part=1"), second, LARK_ERR_BAD_CRL},
        {"the whole of the list", web.url("/c.crl"), second, LARK_ERR_BAD_CRL},
        {"a partition of the whole", second, web.url("/c.crl"), LARK_ERR_BAD_CRL},
        {"in the directory", directory.url(kCaDn), directory.url(kCaDn) + "?certificateRevocationList;binary", LARK_OK},
        {"in the directory, the attribute named", directory.url(kCaDn) + "?certificateRevocationList",
         directory.url(kCaDn), LARK_OK},
        {"another entry of the directory", directory.url("cn=Other CA,c=KR"), directory.url(kCaDn), LARK_ERR_BAD_CRL},
    };
    for (const auto& [name, named, ofCertificate, status] : cases) {
        SCOPED_TRACE(name);
        const ByteString list = scopedTo(named);
        // The list is put in both places, since some rows point to the web server and the others
        // to the directory.
        served = list;
        directory.publish(kCaDn, "certificateRevocationList", {list});
        expectVerdicts(crlAt(ofCertificate), status,
                       status == LARK_OK ? "" : "One of the names in the IDP does not match one of the names");
    }
}

TEST_F(Hierarchy, TheKeptRootIsThatOfTheLastPathValidated) {
    Out top;
    // Without a certificate, LARK_UTIL_GetRootCert returns the root that the last validation left
    // in the handle. Each step below validates another path or takes another handle, and asks
    // again.
    ASSERT_EQ(verifier.verify(user(kGood, ldapCrl())), LARK_OK) << verifier.error();
    ASSERT_EQ(LARK_UTIL_GetRootCert(verifier, nullptr, top), LARK_OK);
    EXPECT_EQ(top, root.certificate);

    ASSERT_EQ(LARK_CERT_AddTrustedCert(verifier, In(foreignRoot().certificate)), LARK_OK);
    verifier.setCaPubs(caPubsOf({foreignRoot().certificate}));
    // The other root publishes no list here, so revocation checks are switched off to let its path
    // pass. The root that is kept must then change to this one.
    verifier.setRange(LARK_RANGE_FULL, LARK_CHECK_NONE);
    ASSERT_EQ(verifier.verify(issueCertificate({.issuer = foreignRoot()}).certificate), LARK_OK) << verifier.error();
    ASSERT_EQ(LARK_UTIL_GetRootCert(verifier, nullptr, top), LARK_OK);
    EXPECT_EQ(top, foreignRoot().certificate);

    // This handle has no directory configured. The certificates that it is given through setCaPubs
    // must be enough for a path, and its root is kept just the same.
    const Verifier fresh;
    fresh.setCaPubs(testCaPubs());
    ASSERT_EQ(fresh.verify(TestPki::alice().certificate), LARK_OK) << fresh.error();
    ASSERT_EQ(LARK_UTIL_GetRootCert(fresh, nullptr, top), LARK_OK);
    EXPECT_EQ(top, root.certificate);
}

TEST_F(Hierarchy, AnIssuerOfIndirectCrlsCannotVouchForItself) {
    const std::string name = "cn=Lists,c=KR";
    // The user's certificate names "Lists" as the issuer of its CRL in place of its own CA, and
    // the address where that list is published.
    const std::string point =
        "crlDistributionPoints = dp\n[dp]\nfullname = @names\nCRLissuer = dirName:dn\n[names]\nURI.1 = " +
        directory.url(name) + "\n[dn]\nC=KR\nCN=Lists\n";
    // "Lists" is certified by the root, and its list asserts indirectCRL (8401FF), which allows it
    // to speak for the certificates of other issuers. The list has no entries, so whoever is
    // judged by it is not revoked.
    const auto publishIssuer = [&](const std::string& extensions) {
        const Identity lists =
            issueCertificate({.subject = "/C=KR/CN=Lists", .issuer = root, .extensions = extensions});
        directory.publish(name, "cACertificate", {lists.certificate});
        directory.publish(name, "certificateRevocationList",
                          {issueCrl({.issuer = lists, .extensions = "2.5.29.28 = critical,DER:30038401FF\n"})});
        directory.publish(name, "authorityRevocationList", {TestPki::rootCrl()});
    };
    const ByteString cert = user(kGood, point);
    // A new handle for each call, because the certificate of "Lists" changes between the two and
    // an earlier one might have been kept. The first configured entry is that of "Lists" here.
    const auto verify = [&] {
        const Verifier fresh;
        fresh.configure(configuration(name) + "[CA_INFO2]\nCA_DN = " + kRootDn + "\nDIR_URL = " + directory.url());
        fresh.setRange(LARK_RANGE_FULL, kEveryCheck);
        return fresh.verify(cert);
    };
    publishIssuer(caExtensions());
    EXPECT_EQ(verify(), LARK_OK);
    // Now the certificate of "Lists" names its own list for its own status. To believe the list
    // one would have to believe its issuer first, and for that the list, so the circle is refused.
    publishIssuer(caExtensions() + point);
    EXPECT_EQ(verify(), LARK_ERR_BAD_CRL);
}

// RFC 5280, 6.3.3: each distribution point on its own. DP1 is the CA's own, for every reason; DP2 is for keyCompromise
// alone, and names X, an issuer of indirect CRLs, as its cRLIssuer. A list is checked against the issuer of the point
// it was fetched from and speaks for that point's reasons: X's list, which lists nothing, never passes for the CA's
// at DP1, nor the CA's for X's at DP2.
TEST_F(Hierarchy, EachDistributionPointIsJudgedOnItsOwn) {
    const std::string name = "cn=Lists,c=KR";
    const Identity lists =
        issueCertificate({.subject = "/C=KR/CN=Lists", .issuer = root, .extensions = caExtensions()});
    directory.publish(name, "cACertificate", {lists.certificate});
    // X's list says that it is indirect and is properly signed by X, a CA under the same root.
    // What makes it wrong at the first point is that nothing there names X.
    const ByteString ofX = issueCrl(
        {.issuer = lists, .extensions = "authorityKeyIdentifier = keyid\n2.5.29.28 = critical,DER:30038401FF\n"});
    ByteString atFirst;
    ByteString atSecond;
    // An empty body stands for a point that has nothing to offer: the server answers 404 there, so
    // the fetch fails instead of bringing an unreadable list.
    const auto serve = [](const ByteString& body) {
        return body.empty() ? httpResponse("", "text/plain", "404 Not Found") : httpResponse(body);
    };
    const HttpServer first([&](const HttpRequest&) { return serve(atFirst); });
    const HttpServer second([&](const HttpRequest&) { return serve(atSecond); });
    const std::string points = "crlDistributionPoints = dp1, dp2\n[dp1]\nfullname = URI:" + first.url() +
                               "\n[dp2]\nfullname = URI:" + second.url() +
                               "\nreasons = keyCompromise\nCRLissuer = dirName:x\n[x]\nC=KR\nCN=Lists\n";
    const Verifier handle;
    std::string entries = "[VALIDATOIN_OPTION]\nCA_INFO_COUNT = 3\n";
    int number = 0;
    for (const std::string& dn : {std::string(kCaDn), name, std::string(kRootDn)}) {
        entries += "[CA_INFO" + std::to_string(++number) + "]\nCA_DN = " + dn + "\nDIR_URL = " + directory.url() + "\n";
    }
    handle.configure(entries);
    handle.setRange(LARK_RANGE_FULL, LARK_CHECK_CRL);
    // In the first row the CA's list covers every reason, and X's adds nothing. In the third DP1
    // yields no list and DP2 covers keyCompromise alone, so even the revoked certificate, which
    // X's list does not name, has an unknown status. The other two rows put a genuine list at the
    // wrong point, and it is refused for both certificates.
    const struct {
        const char* label;
        ByteString first;
        ByteString second;
        int good;
        int revoked;
    } cases[] = {
        {"the CA's at DP1", crl, ofX, LARK_OK, LARK_ERR_CERT_REVOKED},
        {"X's at DP1, relayed", ofX, ofX, LARK_ERR_BAD_CRL, LARK_ERR_BAD_CRL},
        {"X's at DP2", {}, ofX, LARK_ERR_CERT_STATUS_UNKNOWN, LARK_ERR_CERT_STATUS_UNKNOWN},
        {"the CA's at DP2, relayed", {}, crl, LARK_ERR_BAD_CRL, LARK_ERR_BAD_CRL},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        atFirst = row.first;
        atSecond = row.second;
        EXPECT_EQ(handle.verify(user(kGood, points)), row.good) << handle.error();
        EXPECT_EQ(handle.verify(user(kRevoked, points)), row.revoked) << handle.error();
    }
}

/// A CRL of `ca` whose critical issuingDistributionPoint asserts indirectCRL, and whose one entry, kRevoked, carries
/// a certificateIssuer of `directoryName`.
ByteString indirectCrl(const Identity& ca, ByteView directoryName) {
    // `directoryName` is a finished GeneralName with its tag A4, which the SEQUENCE around it
    // turns into the GeneralNames of a certificateIssuer. The extension sits in the entry and has
    // to be critical.
    const std::string issuerLine = "2.5.29.29 = critical,DER:" + std::string(toHex(tlv(0x30, {directoryName})).text());
    return issueCrl({.issuer = ca,
                     .revoked = {{kRevoked, 1, "20210101000000Z", issuerLine}},
                     .extensions = "authorityKeyIdentifier = keyid\n2.5.29.28 = critical,DER:30038401FF\n"});
}

/// A distribution point at `url` that is also the directoryName `name`, as the certificate's extension.
std::string crlAtAndNamed(const std::string& url, ByteView name) {
    // Both names belong to one point: the URI (86) says where the list is fetched, and the
    // directoryName (A4) is what the list's own name is compared with. In contrast to indirectCrl,
    // `name` is the bare Name, and the tag is added here.
    const ByteString names = tlv(0xA0, {tlv(0x86, {ByteString(url)}), tlv(0xA4, {name})});
    const ByteString points = tlv(0x30, {tlv(0x30, {tlv(0xA0, {names})})});
    return "2.5.29.31 = DER:" + std::string(toHex(points).text()) + "\n";
}

/// A CRL of `ca` listing kRevoked whose critical issuingDistributionPoint has the one name `directoryName`.
ByteString crlOfPoint(const Identity& ca, ByteView directoryName) {
    // The two A0 tags are the distributionPoint field and the fullName in it. `directoryName`
    // comes with its own tag.
    const ByteString scope = tlv(0x30, {tlv(0xA0, {tlv(0xA0, {directoryName})})});
    return issueCrl({.issuer = ca,
                     .revoked = {{kRevoked, 1}},
                     .extensions = "authorityKeyIdentifier = keyid\n2.5.29.28 = critical,DER:" +
                                   std::string(toHex(scope).text()) + "\n"});
}

// RFC 5280, 5.3.3 and 7.1: the entries after a certificateIssuer that is the CA's name, however it is spelt, or that
// may be it, are the CA's; after one of another name they are not.
TEST_F(Hierarchy, AnIndirectCrlNamesItsIssuersAsRfc5280Does) {
    ByteString served;
    const HttpServer web([&](const HttpRequest&) { return httpResponse(served); });
    // Two certificates of the same serial: this one names just the address and is used for the
    // certificateIssuer, and `named` below also gives the CA's name to its point and is used for
    // the issuingDistributionPoint.
    const ByteString cert = user(kRevoked, crlAt(web.url()));
    // The subject of the CA's certificate: element 5 of its TBSCertificate, in the very octets
    // that OpenSSL wrote.
    const ByteString caName = derAt(ca.certificate, {0, 5});
    // The distribution point that the certificate names and the CRL's issuingDistributionPoint are compared the same
    // way (RFC 5280, 6.3.3 b 2 i): another name is another list, which says nothing of the certificate.
    const ByteString named = user(kRevoked, crlAtAndNamed(web.url(), caName));
    for (const Respelling& other : respellings(caName)) {
        SCOPED_TRACE(other.label);
        served = indirectCrl(ca, tlv(0xA4, {other.name}));
        // A name that cannot be prepared may be the CA's: it hides no revocation.
        const bool mayBeTheCa = other.isSame || other.cannotTell;
        // If the entry belongs to another issuer, the CA's serial 2002 is not listed at all, and
        // the certificate is good.
        const int expected = mayBeTheCa ? LARK_ERR_CERT_REVOKED : LARK_OK;
        EXPECT_EQ(verifier.verify(cert), expected) << verifier.error();
        char date[LARK_REVOCATION_DATE_SIZE] = "";
        int reason = 0;
        EXPECT_EQ(LARK_CERT_CheckStatByCRL(verifier, In(cert), date, &reason), LARK_OK);
        EXPECT_EQ(reason, mayBeTheCa ? LARK_REVOKED_KEY_COMPROMISE : LARK_NOT_REVOKED);

        served = crlOfPoint(ca, tlv(0xA4, {other.name}));
        // Here a name that cannot be compared counts as different, the reverse of the rule for the
        // entry above. Either way the doubt goes against the certificate: the entry counts as its
        // own, and the list is not accepted as that of its point.
        EXPECT_EQ(verifier.verify(named), other.isSame ? LARK_ERR_CERT_REVOKED : LARK_ERR_BAD_CRL)
            << "distributionPoint: " << verifier.error();
        reason = 0;
        EXPECT_EQ(LARK_CERT_CheckStatByCRL(verifier, In(named), date, &reason),
                  other.isSame ? LARK_OK : LARK_ERR_BAD_CRL)
            << "distributionPoint";
        if (other.isSame) {
            EXPECT_EQ(reason, LARK_REVOKED_KEY_COMPROMISE) << "distributionPoint";
        }
    }
}

// A CRL whose issuer or certificateIssuer is no Name is not used: no certificate is good by it.
TEST_F(Hierarchy, AMalformedNameInACrlIsNoName) {
    ByteString served;
    const HttpServer web([&](const HttpRequest&) { return httpResponse(served); });
    const ByteString tbs = derAt(crl, {0});
    constexpr size_t kIssuer = 2;
    const ByteString caName = derAt(ca.certificate, {0, 5});
    struct List {
        const char* place;
        ByteString crl;
        std::string point;  ///< the certificate's distribution point
    };
    // Each form of the name is put into every place where a CRL has one. A sound form must leave
    // the usual two verdicts, which shows that the edit itself does no harm.
    for (const NameForm& form : nameForms(caName)) {
        SCOPED_TRACE(form.label);
        std::vector<List> lists = {
            {"certificateIssuer", indirectCrl(ca, form.directoryName), crlAt(web.url())},
            {"distributionPoint", crlOfPoint(ca, form.directoryName), crlAtAndNamed(web.url(), caName)}};
        // A form without a bare Name can be written as a directoryName only, so it has no place as
        // the CRL's issuer.
        if (!form.name.empty()) {
            lists.push_back({"issuer", resigned(derReplace(tbs, {kIssuer}, form.name)), crlAt(web.url())});
        }
        for (const auto& [place, list, point] : lists) {
            served = list;
            for (const char* serial : {kGood, kRevoked}) {
                const ByteString cert = user(serial, point);
                // An unsound name refuses the whole list, for the certificate that it lists and
                // for the one that it does not.
                const int expected = !form.isSound        ? LARK_ERR_BAD_CRL
                                     : serial == kRevoked ? LARK_ERR_CERT_REVOKED
                                                          : LARK_OK;
                EXPECT_EQ(verifier.verify(cert), expected) << place << " " << serial << ": " << verifier.error();
                char date[LARK_REVOCATION_DATE_SIZE] = "";
                int reason = 0;
                EXPECT_EQ(LARK_CERT_CheckStatByCRL(verifier, In(cert), date, &reason),
                          form.isSound ? LARK_OK : LARK_ERR_BAD_CRL)
                    << place << " " << serial;
            }
        }
    }
}

// RFC 5280, 5.1.2.3: a CRL's issuer is a non-empty name; 5.2 and 5.3: a CRL, and each entry, holds an extension once.
// A CRL of an empty issuer or with an extension twice is no CRL, and no certificate is good or revoked by it.
TEST_F(Hierarchy, ACrlOfAnEmptyIssuerOrAnExtensionTwiceIsNoCrl) {
    ByteString served;
    const HttpServer web([&](const HttpRequest&) { return httpResponse(served); });
    // The first extension of a list written twice.
    const auto twice = [](ByteView extensions) {
        return tlv(0x30, {derContents(extensions), derChildren(extensions).front()});
    };
    // A fresh list with a single entry, so that its entry and that entry's extensions can be taken
    // and written back alone.
    const ByteString tbs = derAt(issueCrl({.issuer = ca, .revoked = {{kRevoked, 1}}}), {0});
    const std::vector<ByteString> fields = derChildren(tbs);
    constexpr size_t kEntries = 5;
    const ByteString entry = derChildren(fields[kEntries]).front();
    const ByteString entryTwice = derReplace(entry, {2}, twice(derAt(entry, {2})));
    // Each list is signed again after its edit, so the signature is not what refuses it. In the
    // second, {6, 0} is the SEQUENCE of extensions inside the [0] tag of element 6, and that tag
    // has to be put around the doubled list again.
    const std::pair<const char*, ByteString> lists[] = {
        {"an empty issuer", resigned(derReplace(tbs, {2}, hex("3000")))},
        {"an extension twice", resigned(derReplace(tbs, {kEntries + 1}, tlv(0xA0, {twice(derAt(tbs, {6, 0}))})))},
        {"an entry's extension twice", resigned(derReplace(tbs, {kEntries}, tlv(0x30, {entryTwice})))},
    };
    for (const auto& [label, list] : lists) {
        served = list;
        for (const char* serial : {kGood, kRevoked}) {
            const ByteString cert = user(serial, crlAt(web.url()));
            EXPECT_EQ(verifier.verify(cert), LARK_ERR_BAD_CRL) << label << " " << serial << ": " << verifier.error();
            char date[LARK_REVOCATION_DATE_SIZE] = "";
            int reason = 0;
            EXPECT_EQ(LARK_CERT_CheckStatByCRL(verifier, In(cert), date, &reason), LARK_ERR_BAD_CRL)
                << label << " " << serial;
        }
    }
}

TEST_F(Hierarchy, WithoutAnAnswerTheCrlDecidesOrTheFailureStands) {
    // In order: an answer cut off after 90 octets, though its body alone has 99; one that
    // announces 1 MiB and one octet more; one that arrives whole but is no OCSP answer; and a
    // well-formed one whose responseStatus is 3, tryLater, which carries no statuses.
    const std::pair<HttpServer::Script, int> cases[] = {
        {[](auto&, Connection& peer) { peer.send(httpResponse(noise(99)).view().first(90)); }, LARK_ERR_OCSP_RECEIVE},
        {[](auto&, Connection& peer) { peer.send("HTTP/1.0 200 OK\r\nContent-Length: 1048577\r\n\r\n"); },
         LARK_ERR_OCSP_RECEIVE},
        {[](auto&, Connection& peer) { peer.send(httpResponse(noise(99))); }, LARK_ERR_OCSP_BAD_RESPONSE},
        {[](auto&, Connection& peer) { peer.send(httpResponse(hex("30 03 0A0103"))); }, LARK_ERR_OCSP_REJECTED},
    };
    for (const auto& [script, status] : cases) {
        const HttpServer server(script);
        // With the responder as the only source its failure is the result. With a CRL beside it
        // the same failure is passed over, and the list decides.
        EXPECT_EQ(verifier.verify(user(kRevoked, ocspAt(server))), status) << verifier.error();
        EXPECT_EQ(verifier.verify(user(kRevoked, ocspAt(server) + ldapCrl())), LARK_ERR_CERT_REVOKED);
    }
    EXPECT_EQ(verifier.verify(user(kUnheardOf, ocspAt(responder))), LARK_ERR_CERT_STATUS_UNKNOWN);
    // From here on the address in the certificates leads to a closed port, so the failure moves
    // from the answer to the connection.
    responder.stop();
    EXPECT_EQ(verifier.verify(user(kGood, ocspAt(responder))), LARK_ERR_OCSP_CONNECT);
    EXPECT_EQ(verifier.verify(user(kGood, ocspAt(responder) + ldapCrl())), LARK_OK);

    // The path is cached by now, so only the responder meets the short time-out.
    const HttpServer silent([](const HttpRequest&, Connection& peer) { peer.stall(); });
    // One second, so that the silent server costs the test little time. The server accepts the
    // connection and then sends nothing.
    verifier.configure("[LARK_OPTION]\nTIME_OUT = 1\n");
    verifier.setRange(LARK_RANGE_FULL, LARK_CHECK_CRL | LARK_CHECK_OCSP);
    EXPECT_EQ(verifier.verify(user(kRevoked, ocspAt(silent))), LARK_ERR_TIMEOUT);
}

TEST_F(Hierarchy, OnlyAStatusOf200BringsAnObject) {
    // It has a sound list ready, so following a redirection would succeed and show up as LARK_OK.
    // The count of its requests at the end confirms that nobody came.
    const HttpServer elsewhere([&](const HttpRequest&) { return httpResponse(crl); });
    // The head that takes the place of "HTTP/1.1 200 OK", and what the failure names.
    const std::pair<std::string, std::string> heads[] = {
        {"HTTP/1.1 200 OK", ""},
        {"HTTP/1.1 204 No Content", "HTTP status 204"},
        {"HTTP/1.1 301 Moved Permanently\r\nLocation: " + elsewhere.url(), "HTTP status 301"},
        {"HTTP/1.0 302 Found\r\nLocation: " + elsewhere.url(), "HTTP status 302"},
        {"HTTP/1.1 404 Not Found", "HTTP status 404"},
        {"HTTP/1.1 500", "HTTP status 500"},
        {"Content-Type: application/pkix-crl", "상태 줄"},
        {"HTTP/1.1 2000 OK", "상태 줄"},
        {"http/1.1 200 OK", "상태 줄"},
        {"HTTP/2 200 OK", "상태 줄"},
        {"\x16\x03\x01\x02\x00", "상태 줄"},
    };
    // `reply` as an HTTP answer with `head` for its first line.
    const auto answered = [](const std::string& head, const ByteString& reply) {
        // The first line of `reply` is replaced, and everything from its CRLF on is kept. The body
        // thus stays a sound list or answer in each row, and the head alone can be the cause of a
        // refusal. A `head` with a Location field in it adds that field before the others.
        return ByteString::concat({head, reply.view().from(reply.text().find("\r\n"))});
    };
    for (const auto& [head, shown] : heads) {
        SCOPED_TRACE(head);
        const HttpServer web([&](const HttpRequest&) { return answered(head, httpResponse(crl)); });
        const HttpServer ocsp([&](const HttpRequest& request) { return answered(head, respond(request.body)); });
        // The same bad head is met by three callers, and each reports it with its own code: the
        // plain download, the CRL check and the OCSP check. The call under test is the first
        // argument, so it has run before handle.error() is read here.
        const auto expect = [&](int status, int failure, const Verifier& handle) {
            EXPECT_EQ(status, shown.empty() ? LARK_OK : failure) << handle.error();
            EXPECT_THAT(handle.error(), HasSubstr(shown));
        };
        Out data;
        expect(LARK_DIRX_GetDataByURL(verifier, LARK_DATA_CRL, web.url("/ca.crl").c_str(), data), LARK_ERR_HTTP_RECEIVE,
               verifier);
        const ByteString cert = user(kGood, crlAt(web.url("/ca.crl")));
        char date[LARK_REVOCATION_DATE_SIZE] = "";
        int reason = 0;
        expect(LARK_CERT_CheckStatByCRL(verifier, In(cert), date, &reason), LARK_ERR_CRL_FETCH, verifier);
        expect(verifier.verify(user(kGood, ocspAt(ocsp))), LARK_ERR_OCSP_RECEIVE, verifier);
    }
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_F(Hierarchy, ADistributionPointReachesOnlyADottedDecimalHost) {
    const TcpServer server([](Connection& client) { client.stall(); });
    const std::string port = std::to_string(server.port());
    // The port is that of a server that really listens, so a spelling that was turned into its
    // address would connect.
    for (const char* host : kOtherNumericHosts) {
        for (const std::string scheme : {"http://", "ldap://"}) {
            const ByteString cert = user(kGood, crlAt(scheme + host + ":" + port + "/cn=x"));
            char date[LARK_REVOCATION_DATE_SIZE] = "";
            int reason = 0;
            EXPECT_NE(LARK_CERT_CheckStatByCRL(verifier, In(cert), date, &reason), LARK_OK) << host;
        }
    }
    // An error alone could also come after a connection had been made, as this server never
    // answers. The count shows that none was.
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(Hierarchy, AnAnswerToAnotherQuestionIsRefused) {
    // The serial in the request is changed on its way to the responder: the path leads through
    // tbsRequest, requestList, the first Request and its CertID to element 3. A question about the
    // revoked 2002 becomes one about 2001, and a genuine "good" comes back with our nonce, but
    // about another certificate.
    const HttpServer relay([&](const HttpRequest& request) {
        return respond(derReplace(request.body, {0, 0, 0, 0, 3}, derInteger(0x2001)));
    });
    EXPECT_EQ(verifier.verify(user(kRevoked, ocspAt(relay))), LARK_ERR_NONCE_MISMATCH);

    ByteString recorded;
    const HttpServer replay([&](const HttpRequest& request) {
        // The first answer is kept and sent to every later request. It fits the first one, nonce
        // and all. The second verification asks with a new nonce, so the old answer, still
        // correctly signed, is refused.
        if (recorded.empty()) recorded = respond(request.body);
        return recorded;
    });
    const ByteString cert = user(kGood, ocspAt(replay));
    EXPECT_EQ(verifier.verify(cert), LARK_OK);
    EXPECT_EQ(verifier.verify(cert), LARK_ERR_NONCE_MISMATCH);
}

TEST_F(Hierarchy, OnlyTheIssuerOrAResponderMayAnswer) {
    const ByteString cert = user(kGood, ocspAt(responder));
    // The file names stay and the identity behind them changes, so respond now signs with the CA's
    // own key. An issuer may answer for its certificates without OCSPSigning.
    openssl.putIdentity("responder", ca);
    EXPECT_EQ(verifier.verify(cert), LARK_OK) << verifier.error();
    EXPECT_EQ(
        LARK_CERT_Verify(verifier, In(cert), 0, nullptr, 1, In(TestPki::bob().certificate), In(TestPki::bob().key)),
        LARK_OK);
    // An OCSPRequest has the part that may be signed and, optionally, the signature. Two elements
    // show that the certificate and key passed to the export were used.
    EXPECT_EQ(derChildren(responder.requests().back().body).size(), 2U) << "the request is signed";
    // The issuer is known by its name and key, whatever certificate carries them.
    openssl.putIdentity("responder", issueCertificate({.subject = kCaName,
                                                       .issuer = root,
                                                       .key = TestPki::ca().key,
                                                       .serial = "09",
                                                       .extensions = caExtensions()}));
    EXPECT_EQ(verifier.verify(cert), LARK_OK) << verifier.error();
    // Issued by the right CA but without OCSPSigning, which a delegate needs.
    openssl.putIdentity("responder", issueCertificate({.issuer = ca}));
    EXPECT_EQ(verifier.verify(cert), LARK_ERR_OCSP_BAD_RESPONSE);
    EXPECT_THAT(verifier.error(), HasSubstr("There are not OID_id_kp_OCSPSigning extKeyUsage."));
}

TEST_F(Hierarchy, NoResponderSpeaksForACaThatDidNotAuthoriseIt) {
    // A second CA under the same root, with a name and key of its own. It is as genuine as the
    // issuing CA but has no say about that one's certificates.
    const Identity sibling = issueCertificate({.subject = "/C=KR/O=Larkspur/OU=Test/CN=Sibling CA",
                                               .issuer = root,
                                               .key = TestPki::alice().key,
                                               .serial = "03",
                                               .extensions = caExtensions() + crlAt(directory.url(kRootDn))});
    // Delivers the sibling's certificate, which the directory does not have. Without it no path
    // from the first two signers to the root could be built, and they would be refused for that
    // instead.
    const HttpServer issuers([&](const HttpRequest&) { return httpResponse(sibling.certificate); });
    const std::string bySibling = responderExtensions() + "authorityInfoAccess = caIssuers;URI:" + issuers.url() + "\n";
    // Each has a path to the root and OCSPSigning, and calls good what the issuing CA revoked.
    const Identity liars[] = {
        issueCertificate({.issuer = sibling, .extensions = bySibling}),
        issueCertificate({.subject = kCaName, .issuer = sibling, .extensions = bySibling}),
        issueCertificate({.issuer = root, .extensions = responderExtensions()}),
    };
    // A database that calls serial 2002 valid, where the fixture's index and CRL have it revoked.
    openssl.put("lies", "V\t491201000000Z\t\t2002\tunknown\t/CN=2\n");
    const HttpServer liar([&](const HttpRequest& request) { return respond(request.body, "liar", "lies"); });
    for (const Identity& signer : liars) {
        openssl.putIdentity("liar", signer);
        // Each signer passes as a responder certificate on its own. The refusal that follows
        // therefore comes from who certified it and not from a defect of the certificate.
        ASSERT_EQ(verifier.verify(signer.certificate, LARK_CERT_TYPE_OCSP_RESPONDER), LARK_OK) << verifier.error();
        // Alone, the lie counts as no answer. With the CRL beside it, the list gives the verdict.
        EXPECT_EQ(verifier.verify(user(kRevoked, ocspAt(liar))), LARK_ERR_OCSP_BAD_RESPONSE);
        EXPECT_EQ(verifier.verify(user(kRevoked, ocspAt(liar) + ldapCrl())), LARK_ERR_CERT_REVOKED);
    }
}

TEST_F(Hierarchy, AnAnswerCountsOnlyInItsTimeAndWhenItIsUnderstood) {
    using enum AnswerOrder::Extension;
    // `refusal` is a part of the expected message, and null means that the answer is accepted. A
    // clock two minutes ahead is tolerated and one ten minutes ahead is not. An unknown extension
    // matters only when it is critical, and a second status only when it disagrees with the first.
    const struct {
        const char* name;
        AnswerOrder order;
        const char* refusal;
    } cases[] = {
        {"current", {.nextUpdate = 3600}, nullptr},
        {"without nextUpdate", {}, nullptr},
        {"from a clock two minutes ahead", {.thisUpdate = 120, .nextUpdate = 3600}, nullptr},
        {"from a clock ten minutes ahead", {.thisUpdate = 600, .nextUpdate = 3600}, "The thisUpdate("},
        {"out of date", {.thisUpdate = -7200, .nextUpdate = -60}, "The nextUpdate("},
        {"with a note", {.extension = OfResponse}, nullptr},
        {"with a demand",
         {.extension = OfResponse, .critical = true},
         "Response Extension(1 3 6 1 4 1 32473 7, critical) is UNKNOWN"},
        {"ending before it begins", {.thisUpdate = 240, .nextUpdate = 120}, "is earlier than its thisUpdate("},
        {"twice alike", {.second = V_OCSP_CERTSTATUS_GOOD}, nullptr},
        {"twice, once revoked", {.second = V_OCSP_CERTSTATUS_REVOKED}, "two statuses that disagree"},
        {"with a note on the status", {.extension = OfSingleResponse}, nullptr},
        {"with a demand on the status",
         {.extension = OfSingleResponse, .critical = true},
         "SingleResponse Extension(1 3 6 1 4 1 32473 7, critical) is UNKNOWN count(0)"},
    };
    for (const auto& [name, order, refusal] : cases) {
        SCOPED_TRACE(name);
        const HttpServer server([&](const HttpRequest& request) { return answer(request.body, order); });
        // kGood is good by the answer and by the CRL alike, so this line tests just whether the
        // answer is accepted.
        EXPECT_EQ(verifier.verify(user(kGood, ocspAt(server))), refusal ? LARK_ERR_OCSP_BAD_RESPONSE : LARK_OK);
        if (refusal) {
            EXPECT_THAT(verifier.error(), HasSubstr(refusal));
        }
        // The answer calls good what the CRL revoked, which decides once the answer gives no verdict.
        EXPECT_EQ(verifier.verify(user(kRevoked, ocspAt(server) + ldapCrl())),
                  refusal ? LARK_ERR_CERT_REVOKED : LARK_OK);
    }
}

// RFC 6960, 4.2.1 and 4.4.1: a status outside its three shapes, a second nonce before ours, or a signature beside an
// algorithm of another key type, with two parameters or with unused bits leaves no answer; the CRL then decides where
// it is selected.
TEST_F(Hierarchy, AnAnswerOutsideItsGrammarIsNoAnswer) {
    // The elements before it are the responderID (0) and producedAt (1). Version 1 is the default
    // and not written, so nothing else shifts the count.
    constexpr size_t kResponses = 2;  // in a tbsResponseData without a version
    constexpr size_t kExtensions = 3;
    // A RevokedInfo with a revocation time and no reason. In a certStatus its SEQUENCE tag is
    // replaced by [1], which is why its contents are taken out and wrapped again below.
    const ByteString revokedInfo = tlv(0x30, {tlv(0x18, {"20210101000000Z"})});
    using Edit = std::function<ByteString(ByteView)>;
    const auto withStatus = [&](ByteView status) -> Edit {
        // The lambda takes a copy of the octets, since `status` is a view of a temporary that is
        // gone when the server calls it. The path is the first SingleResponse and its element 1,
        // behind the certID.
        return [status = ByteString(status)](ByteView tbs) { return derReplace(tbs, {kResponses, 0, 1}, status); };
    };
    const Edit unchanged = [](ByteView tbs) { return ByteString(tbs); };
    const Edit anotherNonceFirst = [](ByteView tbs) {
        // Our nonce stays in the answer, second after another one of the same type. A reader that
        // searched for any matching nonce would accept it.
        const ByteString ours = derAt(tbs, {kExtensions, 0, 0});
        const ByteString other = tlv(0x30, {derOid("1.3.6.1.5.5.7.48.1.2"), tlv(0x04, {tlv(0x04, {noise(16)})})});
        return derReplace(tbs, {kExtensions}, tlv(0xA1, {tlv(0x30, {other, ours})}));
    };
    // The first two rows show that an edited and re-signed answer is still accepted as such. The
    // first calls a revoked certificate good, so LARK_OK means that the answer was believed.
    const struct {
        const char* name;
        Edit edit;
        ByteString algorithm;
        u8 unusedBits;
        int alone;  ///< without the CRL
    } cases[] = {
        {"good", unchanged, {}, 0, LARK_OK},
        {"revoked", withStatus(tlv(0xA1, {derContents(revokedInfo)})), {}, 0, LARK_ERR_CERT_REVOKED},
        {"good with content", withStatus(hex("800100")), {}, 0, LARK_ERR_OCSP_BAD_RESPONSE},
        {"good, constructed", withStatus(hex("a000")), {}, 0, LARK_ERR_OCSP_BAD_RESPONSE},
        {"revoked under [0]", withStatus(tlv(0xA0, {derContents(revokedInfo)})), {}, 0, LARK_ERR_OCSP_BAD_RESPONSE},
        {"good as [APPLICATION 0]", withStatus(hex("4000")), {}, 0, LARK_ERR_OCSP_BAD_RESPONSE},
        {"good as [PRIVATE 0]", withStatus(hex("c000")), {}, 0, LARK_ERR_OCSP_BAD_RESPONSE},
        {"unknown with content", withStatus(hex("820100")), {}, 0, LARK_ERR_OCSP_BAD_RESPONSE},
        {"another nonce first", anotherNonceFirst, {}, 0, LARK_ERR_OCSP_BAD_RESPONSE},
        {"beside ecdsa-with-SHA256", unchanged, algorithmId("1.2.840.10045.4.3.2", ""), 0, LARK_ERR_OCSP_BAD_RESPONSE},
        {"beside KCDSA with SHA-256", unchanged, algorithmId("1.2.410.200004.1.38", ""), 0, LARK_ERR_OCSP_BAD_RESPONSE},
        {"with an unused bit", unchanged, {}, 1, LARK_ERR_OCSP_BAD_RESPONSE},
        {"beside two NULL parameters", unchanged, algorithmId("1.2.840.113549.1.1.11", "05000500"), 0,
         LARK_ERR_OCSP_BAD_RESPONSE},
    };
    for (const auto& [name, edit, algorithm, unusedBits, alone] : cases) {
        SCOPED_TRACE(name);
        const HttpServer server(
            [&](const HttpRequest& request) { return reworkedAnswer(request.body, edit, algorithm, unusedBits); });
        verifier.setRange(LARK_RANGE_FULL, LARK_CHECK_OCSP);
        EXPECT_EQ(verifier.verify(user(kRevoked, ocspAt(server))), alone) << verifier.error();
        verifier.setRange(LARK_RANGE_FULL, LARK_CHECK_OCSP | LARK_CHECK_CRL);
        // An answer that is understood settles the matter, even the false "good" of the first row,
        // and the CRL is not heard. One outside the grammar counts for nothing, so the CRL's
        // verdict appears.
        EXPECT_EQ(verifier.verify(user(kRevoked, ocspAt(server) + ldapCrl())),
                  alone == LARK_ERR_OCSP_BAD_RESPONSE ? LARK_ERR_CERT_REVOKED : alone)
            << verifier.error();
    }
}

// The answer echoes our nonce, so it was made now: at a verification time 200 days back, a delegate that expired 100
// days ago cannot sign, and today's can.
TEST_F(Hierarchy, AnAnswerAndItsSignerAreJudgedByTheClock) {
    // `expired` ended 100 days ago, so it is out of date now but not yet at the verification time
    // of 200 days ago. `recent` is the reverse: it began ten days ago, long after that time.
    const Identity expired = issueCertificate(
        {.issuer = ca, .serial = "3001", .notAfter = timeFromNow(-100 * kDay), .extensions = responderExtensions()});
    const Identity recent = issueCertificate(
        {.issuer = ca, .serial = "3002", .notBefore = timeFromNow(-10 * kDay), .extensions = responderExtensions()});
    openssl.putIdentity("recent", recent);
    // The first two rows would pass if the verification time counted, the first even with dates in
    // the answer that fit it. The last two have to be accepted although `recent` did not exist at
    // that time.
    const struct {
        const char* name;
        std::function<ByteString(ByteView)> respond;
        int alone;  ///< without the CRL
    } cases[] = {
        {"good, by the expired delegate, dated back",
         [&](ByteView request) {
             return answer(request, {.thisUpdate = -200 * kDay, .nextUpdate = -199 * kDay, .signer = &expired});
         },
         LARK_ERR_OCSP_BAD_RESPONSE},
        {"good, by the expired delegate, dated now",
         [&](ByteView request) { return answer(request, {.signer = &expired}); }, LARK_ERR_OCSP_BAD_RESPONSE},
        {"revoked, by the delegate", [&](ByteView request) { return respond(request); }, LARK_ERR_CERT_REVOKED},
        {"revoked, by today's delegate", [&](ByteView request) { return respond(request, "recent"); },
         LARK_ERR_CERT_REVOKED},
    };
    // Just the verification of the certificate is moved back. The answers are made and signed
    // during the test.
    verifier.setTime(timeFromNow(-200 * kDay).c_str());
    for (const auto& [name, respond, alone] : cases) {
        SCOPED_TRACE(name);
        const HttpServer server([&](const HttpRequest& request) { return respond(request.body); });
        verifier.setRange(LARK_RANGE_FULL, LARK_CHECK_OCSP);
        EXPECT_EQ(verifier.verify(user(kRevoked, ocspAt(server))), alone) << verifier.error();
        verifier.setRange(LARK_RANGE_FULL, LARK_CHECK_OCSP | LARK_CHECK_CRL);
        // The same in every row, by two ways: either the answer itself says revoked, or it is
        // dropped and the CRL says so.
        EXPECT_EQ(verifier.verify(user(kRevoked, ocspAt(server) + ldapCrl())), LARK_ERR_CERT_REVOKED);
    }
}

// RFC 6960, 4.2.2.2.1, whatever the checks: each delegate here calls good what it is asked about.
TEST_F(Hierarchy, ADelegateAnswersOnlyWhileItsOwnCrlClearsIt) {
    // Each case points this at its delegate before the verification, and the server signs with
    // whichever is set when a request comes.
    const Identity* signer = nullptr;
    const HttpServer server([&](const HttpRequest& request) { return answer(request.body, {.signer = signer}); });
    const std::string dead = crlAt("ldap://127.0.0.1:" + std::to_string(unusedPort()));
    const auto responderListing = [&](const char* serial, const std::string& more = {}) {
        return issueCertificate({.issuer = ca, .serial = serial, .extensions = responderExtensions() + more});
    };
    const Identity revoked = responderListing("3003", ldapCrl());
    // noCheck is the extension by which a CA says that the status of a responder's certificate
    // need not be checked. OpenSSL ignores its value, but the syntax wants one.
    const Identity exempt = responderListing("3004", "noCheck = ignored\n" + ldapCrl());
    const Identity unreachable = responderListing("3005", dead);
    const Identity cleared = responderListing("3006", ldapCrl());
    // A revoked leaf with OCSPSigning, whose responder is itself.
    const Identity self = responderListing("3007", ocspAt(server) + ldapCrl());
    // The list names the delegates 3003, 3004 and 3007 beside the user. 3004 is exempt and may
    // still sign. 3005 is not listed, but its own list cannot be fetched.
    directory.publish(kCaDn, "certificateRevocationList",
                      {issueCrl({.issuer = ca, .revoked = {{kRevoked, 1}, {"3003", 1}, {"3004", 1}, {"3007", 1}}})});
    const struct {
        const char* name;
        const Identity& signer;
        ByteString target;
        int status;  ///< without the CRL of the target
    } cases[] = {
        {"revoked", revoked, user(kRevoked, ocspAt(server) + ldapCrl()), LARK_ERR_OCSP_BAD_RESPONSE},
        {"revoked, but exempt", exempt, user(kGood, ocspAt(server) + ldapCrl()), LARK_OK},
        {"without its CRL", unreachable, user(kRevoked, ocspAt(server) + ldapCrl()), LARK_ERR_OCSP_BAD_RESPONSE},
        {"cleared", cleared, user(kGood, ocspAt(server) + ldapCrl()), LARK_OK},
        {"answering for itself", self, self.certificate, LARK_ERR_OCSP_BAD_RESPONSE},
    };
    for (const auto& [name, identity, target, status] : cases) {
        SCOPED_TRACE(name);
        signer = &identity;
        // Neither combination selects CRL checks, and still the delegate's own list is consulted.
        // The unary plus makes the lone constant an int, as `|` does, so the braced list has one
        // type.
        for (const int checks : {+LARK_CHECK_OCSP, LARK_CHECK_OCSP | LARK_CHECK_ARL}) {
            verifier.setRange(LARK_RANGE_FULL, checks);
            EXPECT_EQ(verifier.verify(target), status) << verifier.error();
        }
        if (status != LARK_OK) {
            EXPECT_THAT(verifier.error(), HasSubstr("OCSP 응답에 서명한 OCSP 서버 인증서를 검증하지 못하였습니다."));
        }
        // Then the target's own CRL decides.
        verifier.setRange(LARK_RANGE_FULL, kEveryCheck);
        // With the CRL selected, a refused answer gives way to the list, which names the target in
        // each such case. For the last one the target is the delegate itself, 3007.
        EXPECT_EQ(verifier.verify(target), status == LARK_OK ? LARK_OK : LARK_ERR_CERT_REVOKED) << verifier.error();
    }
}

// So too a responder certificate that the caller verifies: no responder is asked about it, so where OCSP is selected
// the CRL that it names decides, unless it carries id-pkix-ocsp-nocheck; one that names no CRL passes, as any
// certificate.
TEST_F(Hierarchy, AResponderCertificateIsCheckedAgainstItsOwnCrl) {
    const std::string dead = crlAt("ldap://127.0.0.1:" + std::to_string(unusedPort()));
    const auto responderListing = [&](const char* serial, const std::string& more) {
        return issueCertificate({.issuer = ca, .serial = serial, .extensions = responderExtensions() + more})
            .certificate;
    };
    // 3007 is listed too, but its certificate names a responder and no CRL. Nothing leads the
    // verifier to this list, so that certificate passes.
    directory.publish(kCaDn, "certificateRevocationList",
                      {issueCrl({.issuer = ca, .revoked = {{"3003", 1}, {"3004", 1}, {"3005", 1}, {"3007", 1}}})});
    const struct {
        const char* name;
        ByteString cert;
        int byOcsp;  ///< with OCSP selected and the CRL not
        int byCrl;   ///< with the CRL selected
    } cases[] = {
        {"revoked", responderListing("3003", ldapCrl()), LARK_ERR_CERT_REVOKED, LARK_ERR_CERT_REVOKED},
        {"revoked, but exempt", responderListing("3004", "noCheck = ignored\n" + ldapCrl()), LARK_OK,
         LARK_ERR_CERT_REVOKED},
        {"without its CRL", responderListing("3005", dead), LARK_ERR_CRL_FETCH, LARK_ERR_CRL_FETCH},
        {"cleared", responderListing("3006", ldapCrl()), LARK_OK, LARK_OK},
        {"revoked, naming a responder alone", responderListing("3007", ocspAt(responder)), LARK_OK, LARK_OK},
    };
    for (const auto& [name, cert, byOcsp, byCrl] : cases) {
        SCOPED_TRACE(name);
        for (const int checks : {+LARK_CHECK_OCSP, LARK_CHECK_OCSP | LARK_CHECK_ARL, +LARK_CHECK_CRL, kEveryCheck}) {
            verifier.setRange(LARK_RANGE_FULL, checks);
            // The two columns differ in one row: the exemption holds while the CRL is consulted
            // just because OCSP was selected, and it does not hold once the caller selects the CRL
            // itself.
            EXPECT_EQ(verifier.verify(cert, LARK_CERT_TYPE_OCSP_RESPONDER), (checks & LARK_CHECK_CRL) ? byCrl : byOcsp)
                << checks << ": " << verifier.error();
        }
    }
    // The last case names this responder, and it must not have been asked in any of the four
    // combinations.
    EXPECT_TRUE(responder.requests().empty());
}

TEST_F(Hierarchy, AnAnswerWhoseSignerFailsValidationIsNoAnswer) {
    const std::pair<const char*, std::string> cases[] = {
        {"expired", "expired"},
        {"for key agreement", "keyUsage = critical,keyAgreement\n"},
        {"with an unknown critical extension", "1.2.3.4 = critical,DER:0500\n"},
    };
    for (const auto& [name, extensions] : cases) {
        SCOPED_TRACE(name);
        // "expired" is a mark for this loop and not a configuration line, so it sets notAfter and
        // is kept out of the extensions.
        const bool isExpired = extensions == "expired";
        const Identity signer = issueCertificate({.issuer = ca,
                                                  .serial = "3008",
                                                  .notAfter = isExpired ? "20250101000000Z" : "20491201000000Z",
                                                  .extensions = responderExtensions() + (isExpired ? "" : extensions)});
        const HttpServer server([&](const HttpRequest& request) { return answer(request.body, {.signer = &signer}); });
        EXPECT_EQ(verifier.verify(user(kRevoked, ocspAt(server))), LARK_ERR_OCSP_BAD_RESPONSE) << verifier.error();
        // The failure of the signer's certificate does not become the verdict on the user's: the
        // answer is dropped, and the CRL decides.
        EXPECT_EQ(verifier.verify(user(kRevoked, ocspAt(server) + ldapCrl())), LARK_ERR_CERT_REVOKED);
    }
}

TEST_F(Hierarchy, IssuersAreFoundWithoutConfigurationAndUnderHangulNames) {
    const std::string dn = utf8Bytes(u8"cn=인증기관,c=KR");
    // The CN is in Hangul, and so is the entry that it is published under. The name in the
    // certificate has to be turned into a DN that the directory recognises.
    const Identity hangul = issueCertificate({.subject = utf8Bytes(u8"/C=KR/CN=인증기관"),
                                              .issuer = root,
                                              .extensions = caExtensions() + crlAt(directory.url(kRootDn))});
    directory.publish(dn, "cACertificate", {hangul.certificate});
    const HttpServer web([&](const HttpRequest&) { return httpResponse(hangul.certificate); });
    const HttpServer bundle([&](const HttpRequest&) { return httpResponse(testCaPubs()); });
    const std::string dead = "ldap://127.0.0.1:" + std::to_string(unusedPort());
    const auto issuersAt = [](const std::string& url) { return "authorityInfoAccess = caIssuers;URI:" + url + "\n"; };
    // The addresses lead to a server and not to an entry, so the issuer has to be looked up there
    // by its name. The CRL points serve as well where the issuer's address fails, the second one
    // after the first is dead. The last two rows tell two failures apart: an HTTP address gives no
    // directory to ask, whereas dead LDAP addresses were tried without success.
    const std::pair<std::string, int> cases[] = {
        {issuersAt(directory.url()), LARK_OK},
        {issuersAt(web.url()), LARK_OK},
        {issuersAt(bundle.url()) + crlAt(directory.url()), LARK_OK},
        {issuersAt(dead) + crlAt(dead) + "URI.2 = " + directory.url(), LARK_OK},
        {crlAt(web.url()), LARK_ERR_NO_DIRECTORY_URL},
        {crlAt(dead) + "URI.2 = " + dead, LARK_ERR_LDAP_SEARCH},
    };
    for (const auto& [source, status] : cases) {
        // It is neither configured nor prepared, so the certificate's own extensions are the only
        // lead to the issuer.
        const Verifier plain;
        const Identity subject = issueCertificate({.issuer = hangul, .extensions = userExtensions() + source});
        EXPECT_EQ(plain.verify(subject.certificate), status) << source << plain.error();
    }
}

TEST_F(Hierarchy, AForgedCaGetsNowhere) {
    // It has the name and the key identifier of the real one, and an empty CRL.
    const std::string keyId(toHex(derContents(PCertUtil2().getExtensionValue(ca.certificate, "2 5 29 14"))).text());
    const Identity forged = issueCertificate(
        {.subject = kCaName,
         .issuer = {},
         .extensions = caExtensions() + "subjectKeyIdentifier = " + keyId + "\nauthorityKeyIdentifier = none\n"});
    // The directory now has nothing but the forged pair, so each lookup of the issuer by name or
    // key identifier finds it. The revoked certificate would be good by the forged list.
    directory.publish(kCaDn, "cACertificate", {forged.certificate});
    directory.publish(kCaDn, "certificateRevocationList", {issueCrl({.issuer = forged})});
    const ByteString cert = user(kRevoked, "authorityKeyIdentifier = keyid\n" + ldapCrl());
    char date[LARK_REVOCATION_DATE_SIZE] = "";
    int reason = 0;
    Out top;
    // The three exports refuse at different points and so with different codes, but none accepts
    // the forged CA or its list.
    EXPECT_EQ(LARK_CERT_CheckStatByCRL(verifier, In(cert), date, &reason), LARK_ERR_PATH_BUILD);
    EXPECT_EQ(LARK_UTIL_GetRootCert(verifier, In(cert), top), LARK_ERR_ISSUER_NOT_FOUND);
    EXPECT_EQ(verifier.verify(cert), LARK_ERR_UNTRUSTED_ROOT);

    // With both certificates in the entry the genuine one has to be picked, although name and key
    // identifier fit both.
    directory.publish(kCaDn, "cACertificate", {ca.certificate, forged.certificate});
    ASSERT_EQ(LARK_UTIL_GetRootCert(verifier, In(cert), top), LARK_OK);
    EXPECT_EQ(top, root.certificate);

    // Nor does it linger in the caches.
    directory.publish(kCaDn, "cACertificate", {ca.certificate});
    directory.publish(kCaDn, "certificateRevocationList", {crl});
    // The same verifier as before, so a forged CA or empty list that it had kept would make this
    // certificate appear not revoked.
    EXPECT_EQ(LARK_CERT_CheckStatByCRL(verifier, In(cert), date, &reason), LARK_OK) << verifier.error();
    EXPECT_EQ(reason, LARK_REVOKED_KEY_COMPROMISE);
}

TEST_F(Hierarchy, TheStatusOfOneCertificateComesWithItsDate) {
    const std::pair<const char*, int> cases[] = {
        {kGood, LARK_NOT_REVOKED}, {kRevoked, LARK_REVOKED_KEY_COMPROMISE}, {kOnHold, LARK_REVOKED_ON_HOLD}};
    for (const auto& [serial, expected] : cases) {
        // The buffer starts with other text, so an empty date for the good certificate proves that
        // the export has cleared it.
        char date[LARK_REVOCATION_DATE_SIZE] = "java";
        int reason = 0;
        ASSERT_EQ(LARK_CERT_CheckStatByCRL(verifier, In(user(serial, ldapCrl())), date, &reason), LARK_OK);
        EXPECT_EQ(reason, expected);
        // 1609459200 is 2021-01-01 00:00:00 UTC, the time of revocation, and the export gives it
        // in local time. Comparing with localTimeText keeps the test independent of the zone.
        EXPECT_EQ(date, expected == LARK_NOT_REVOKED ? "" : localTimeText(1609459200));
        // For a revoked or suspended certificate the export returns LARK_OK and still leaves a
        // message in the handle.
        EXPECT_EQ(verifier.error().empty(), expected == LARK_NOT_REVOKED);
    }
    int reason = 0;
    EXPECT_EQ(LARK_CERT_CheckStatByCRL(verifier, In(ca.certificate), nullptr, &reason), LARK_ERR_BAD_ARGUMENT);
}

TEST_F(Hierarchy, ATrustListExtendsTrustToAnotherRoot) {
    const ByteString cert = issueCertificate({.issuer = foreignRoot()}).certificate;
    // The first entry is the root's here. CTL_DN falls into the same section and says under which
    // entry the trust list is found.
    verifier.configure(configuration(kRootDn) + "CTL_DN = " + kRootDn + "\n");
    verifier.setCaPubs(caPubsOf({foreignRoot().certificate}));
    verifier.setTime("20210601000000Z");
    // This list is about the issuing CA and not about the foreign root. A trust list being there
    // is not enough: it must name the root in question.
    directory.publish(kRootDn, "certificateTrustList", {issueTrustList({.subject = ca.certificate})});
    EXPECT_EQ(verifier.verify(cert), LARK_ERR_UNTRUSTED_ROOT);
    directory.publish(kRootDn, "certificateTrustList", {issueTrustList({})});
    EXPECT_EQ(verifier.verify(cert), LARK_OK) << verifier.error();
}

TEST_F(Hierarchy, TheDirectoryDeliversWhatWasAskedFor) {
    const std::string alice = "cn=Alice,c=KR";
    // One attribute holds both of her certificates, so the kind asked for has to pick the right
    // one.
    directory.publish(alice, "userCertificate", {TestPki::alice().certificate, TestPki::aliceKm().certificate});
    Out data;
    const auto fetch = [&](int type, const std::string& dn) {
        return LARK_DIRX_GetDataByURL(verifier, type, directory.url(dn).c_str(), data);
    };
    ASSERT_EQ(fetch(LARK_DATA_KEY_MANAGEMENT_CERT, alice), LARK_OK);
    EXPECT_EQ(data, TestPki::aliceKm().certificate);
    directory.publish(alice, "userCertificate", {TestPki::aliceKm().certificate});
    // Only the key management certificate is left. It is not handed out in place of a signing
    // certificate.
    EXPECT_EQ(fetch(LARK_DATA_SIGNING_CERT, alice), LARK_ERR_NOT_SIGNING_CERT);
    EXPECT_EQ(fetch(4, alice), LARK_ERR_UNSUPPORTED_DATA_KIND);

    ASSERT_EQ(LARK_DIRX_GetCRLByCert(verifier, In(user(kGood, ldapCrl())), data), LARK_OK);
    EXPECT_EQ(data, crl);
    // For a CA certificate the same call brings the list of the CA above it, here the root's ARL.
    // The root itself names no distribution point, which is an error of its own.
    ASSERT_EQ(LARK_DIRX_GetCRLByCert(verifier, In(ca.certificate), data), LARK_OK);
    EXPECT_EQ(data, TestPki::rootCrl());
    EXPECT_EQ(LARK_DIRX_GetCRLByCert(verifier, In(root.certificate), data), LARK_ERR_NO_CRL_DP);
    EXPECT_EQ(LARK_DIRX_GetCRLByCert(verifier, In(user(kGood, crlAt("ftp://a.kr/crl"))), data), LARK_ERR_CRL_FETCH);
    // The message counts the distribution points from 0 and repeats the address that could not be
    // handled.
    EXPECT_THAT(verifier.error(), HasSubstr("] 0 번째 배포 지점 - ftp://a.kr/crl : URL 처리 실패 ("));
}

}  // namespace
}  // namespace Halyard::test
