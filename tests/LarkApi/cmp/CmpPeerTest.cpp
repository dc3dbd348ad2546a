// The CMP exports against authority.py, with keys in software and on SoftHSM.

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <tuple>

#include "LarkApi/cmp/Exchange.h"
#include "LarkApi/net/CTCPComm.h"
#include "support/Api.h"
#include "support/Der.h"
#include "support/HttpServer.h"
#include "support/TcpServer.h"
#include "support/TestPki.h"
#include "support/peers/OpenSsl.h"
#include "support/peers/Slapd.h"
#include "support/peers/SoftHsm.h"
#include "support/peers/SoftHsmRelay.h"

namespace Halyard::test {
namespace {

using testing::AllOf;
using testing::AnyOf;
using testing::HasSubstr;
using testing::Not;

constexpr char kHost[] = "127.0.0.1";
constexpr char kRef[] = "ref-20481024";
constexpr char kCode[] = "code-73915528";
constexpr char kIdn[] = "8001011234567";
constexpr char kBoth[] = "gen_cert=both$alg_name=RSA$alg_info=1024$km_key_gen=user$km_key_backup=user$";
constexpr char kCaMakesKmKey[] = "gen_cert=both$alg_name=RSA$alg_info=1024$km_key_gen=ca$";
constexpr char kCaKeepsKmKey[] = "gen_cert=both$alg_name=RSA$alg_info=1024$km_key_gen=user$km_key_backup=ca$";
constexpr char kConfirmed[] = "confirmed;";
constexpr char kCaDn[] = "cn=Issuing CA,ou=Test,o=Larkspur,c=KR";
constexpr char kRootDn[] = "cn=Root CA,ou=Test,o=Larkspur,c=KR";

struct Misdeed {
    const char* trick;
    int status;
};

constexpr Misdeed kAgainstRequests[] = {
    {"genm drop", LARK_ERR_CMP_RECEIVE},         {"genm error-frame", LARK_ERR_CMP_REJECTED},
    {"genm refuse", LARK_ERR_CMP_REJECTED},      {"genm strip", LARK_ERR_CMP_BAD_GENP},
    {"genm forge", LARK_ERR_CMP_BAD_GENP},       {"genm replay", LARK_ERR_CMP_BAD_GENP},
    {"ir drop", LARK_ERR_CMP_RECEIVE},           {"ir refuse", LARK_ERR_CMP_REJECTED},
    {"ir strip", LARK_ERR_CMP_BAD_IP},           {"ir forge", LARK_ERR_CMP_BAD_IP},
    {"ir replay", LARK_ERR_CMP_BAD_IP},          {"ir other-protection", LARK_ERR_CMP_BAD_IP},
    {"ir other-body", LARK_ERR_CMP_BAD_IP},      {"ir other-key", LARK_ERR_CMP_BAD_IP},
    {"ir nothing", LARK_ERR_CMP_BAD_IP},         {"genm unanswered", LARK_ERR_CMP_BAD_GENP},
    {"ir other-issuer", LARK_ERR_CMP_BAD_IP},    {"ir other-subject", LARK_ERR_CMP_BAD_IP},
    {"ir error-message", LARK_ERR_CMP_REJECTED},
};

constexpr int kUntrusted = LARK_ERR_CMP_UNTRUSTED_ANSWER;

/// A renewal's answers, its refusals too, count only under the key of the certificate's issuer, or of one that a
/// trusted root vouches for.
constexpr Misdeed kAgainstRenewals[] = {
    {"genm drop", LARK_ERR_CMP_RECEIVE},
    {"genm refuse", LARK_ERR_CMP_REJECTED},
    {"genm refuse strip", kUntrusted},
    {"genm refuse impostor", kUntrusted},
    {"genm error-frame", kUntrusted},
    {"genm other-protection", kUntrusted},
    {"genm strip", kUntrusted},
    {"genm forge", kUntrusted},
    {"genm impostor", kUntrusted},
    {"any impostor", kUntrusted},
    {"any rollover", kUntrusted},
    {"genm replay", LARK_ERR_CMP_BAD_GENP},
    {"genm unanswered", LARK_ERR_CMP_BAD_GENP},
    {"any namesake", kUntrusted},
    {"kur drop", LARK_ERR_CMP_RECEIVE},
    {"kur refuse", LARK_ERR_CMP_REJECTED},
    {"kur refuse strip", kUntrusted},
    {"kur refuse impostor", kUntrusted},
    {"kur error-frame", kUntrusted},
    {"kur strip", kUntrusted},
    {"kur forge", kUntrusted},
    {"kur impostor", kUntrusted},
    {"kur rollover", kUntrusted},
    {"kur replay", LARK_ERR_CMP_BAD_KUP},
    {"kur other-protection", kUntrusted},
    {"kur other-body", LARK_ERR_CMP_BAD_KUP},
    {"kur other-key", LARK_ERR_CMP_BAD_KUP},
    {"kur nothing", LARK_ERR_CMP_BAD_KUP},
    {"kur error-message", LARK_ERR_CMP_REJECTED},
    {"kur error-message impostor", kUntrusted},
    {"kur error-message strip", kUntrusted},
    {"kur other-issuer", LARK_ERR_CMP_BAD_KUP},
    {"kur other-subject", LARK_ERR_CMP_BAD_KUP},
};

/// And so do those of a revocation.
constexpr Misdeed kAgainstRevocations[] = {
    {"rr refuse", LARK_ERR_CMP_REJECTED},
    {"rr refuse strip", kUntrusted},
    {"rr refuse impostor", kUntrusted},
    {"rr error-frame", kUntrusted},
    {"rr strip", kUntrusted},
    {"rr forge", kUntrusted},
    {"rr impostor", kUntrusted},
    {"rr rollover", kUntrusted},
    {"rr other-protection", kUntrusted},
    {"rr replay", LARK_ERR_CMP_BAD_RP},
    {"rr unanswered", LARK_ERR_CMP_BAD_RP},
    {"rr namesake", kUntrusted},
    {"rr error-message", LARK_ERR_CMP_REJECTED},
    {"rr error-message impostor", kUntrusted},
    {"rr one-status", LARK_ERR_CMP_BAD_RP},
    {"rr extra-status", LARK_ERR_CMP_BAD_RP},
};

/// What a namesake CA under the trusted root, whose path is valid, may answer in place of the authority.
constexpr Misdeed kAgainstTrustingHolders[] = {
    {"any namesake", kUntrusted},
    {"kur namesake", kUntrusted},
    {"genm refuse namesake", kUntrusted},
};

/// What the authority may send in place of the KM key that its certificate is for: another key, as PKCS#8 or bare,
/// random octets, no private key at all, and, with n and e the certificate's, the CRT values (or p, q, d and the CRT
/// values too) wrong.
constexpr const char* kNotTheKey[] = {"km-stranger",  "km-bare-stranger", "km-random",
                                      "km-not-a-key", "km-bad-crt",       "km-bad-numbers"};

/// What the holder knows of the authority's path, which only grows: nothing, the trusted root alone with the
/// certificates' addresses, the root and caPubs with the peer CA, and caPubs with a genuine cross-certificate of the
/// authority's key by the peer too, ahead of the authority's own certificate.
enum class Evidence { None, Addresses, CaPubs, CaPubsAndCross };
constexpr Evidence kEvidence[] = {Evidence::None, Evidence::Addresses, Evidence::CaPubs, Evidence::CaPubsAndCross};

/// The certificates that may sign every answer of a renewal or a revocation, and whether each is the authority. Only
/// its own key, or a new key that its old key certifies, on a path that the holder knows, or that its own issuer
/// certifies, on a path that the holder's own caPubs give, is.
struct AnswerSigner {
    const char* trick;
    bool underCaPubs;       ///< the authority when the holder's caPubs give its path
    bool throughAddresses;  ///< and when the certificates' addresses alone do
    bool besideCross;       ///< and when the caPubs hold a cross-certificate of its key too
    bool alone;             ///< the authority whatever the holder knows
};
constexpr AnswerSigner kAnswerSigners[] = {
    {"", true, true, true, true},                    // the authority's own key
    {"any newwithold", true, true, true, false},     // certified by its old key
    {"rr newwithold nwn", true, true, true, false},  // as an rp's signer, after a newWithNew of its key, which is not
    {"rr rollover nwn", true, false, false, false},  // and the rollover's
    {"any rollover", true, false, false, false},     // certified by its root under its name, unless another CA does too
    {"any namesake", false, false, false, false},    // the peer CA's key under the authority's name
    {"any cross", false, false, false, false},       // the same with CROSS, the peer's word for the authority's key
    {"any nwo-expired", false, false, false, false},    // newWithOld, expired
    {"any nwo-future", false, false, false, false},     // newWithOld, not yet valid
    {"any nwo-nosign", false, false, false, false},     // newWithOld without keyCertSign
    {"any impostor", false, false, false, false},       // a self-signed certificate under its name
    {"any flood", false, false, false, false},          // the same with 1,600 copies of a certificate of its key
    {"genm refuse flood", false, false, false, false},  // as the signer of an error message
    {"rr flood", false, false, false, false},           // and of an rp
};

/// What `request` ("genm", "kur" or "rr") comes back with under the trick of `signer`.
int expectedOf(const AnswerSigner& signer, Evidence evidence, std::initializer_list<std::string_view> requests) {
    const std::string_view trick = signer.trick;
    const bool applies = trick.starts_with("any") || std::ranges::any_of(requests, [&](std::string_view request) {
                             return trick.starts_with(request);
                         });
    if (!applies) return LARK_OK;
    if (signer.alone || (evidence == Evidence::CaPubs && signer.underCaPubs) ||
        (evidence == Evidence::Addresses && signer.throughAddresses) ||
        (evidence == Evidence::CaPubsAndCross && signer.besideCross)) {
        return LARK_OK;
    }
    return LARK_ERR_CMP_UNTRUSTED_ANSWER;
}

/// The statuses that the KM certificate's own response may have while it still carries the certificate and key.
constexpr const char* kKmStatuses[] = {"km-status-1", "km-status-2", "km-status-3", "km-status-4"};

/// Holds the authority's certificate and its root's, at the address that the holder's certificates name: the
/// authority's own names none, and so the same directory is asked for its issuer too (RFC 5280, 4.2.2.1).
struct HolderIssuers : Slapd {
    HolderIssuers() {
        publish(kCaDn, "cACertificate", {TestPki::ca().certificate});
        publish(kRootDn, "cACertificate", {TestPki::root().certificate});
    }
};

class Cmp : public testing::Test {
protected:
    Cmp() { authority.waitForPort(port); }

    void TearDown() override {
        for (const char* secret : {kRef, kCode, kIdn}) EXPECT_FALSE(handle.logShows(secret)) << secret;
    }

    std::string startCommand() const {
        openssl.putIdentity("ca", TestPki::ca());
        openssl.putIdentity("root", TestPki::root());
        openssl.put("aia", issuers.url("/"));
        openssl.put("holder-aia", holderIssuers.url(std::string(kCaDn) + "?cACertificate"));
        openssl.put("settings", kBoth);
        openssl.put("trick", "");
        return "/usr/bin/python3 " + shellQuote(testsPath("LarkApi/cmp/authority.py")) + ' ' + std::to_string(port);
    }

    /// What the authority has done, or objected to, since it was last asked.
    std::string journal() const { return ask(99); }
    /// The identity data and archived keys that it opened since it was last asked.
    std::string opened() const { return ask(98); }
    /// The length of the protected part of the last request of this name whose MAC, of this kind, it checked.
    size_t macedLength(const std::string& request, const char* kind) const {
        const std::string maced = ask(97);
        const std::string entry = request + ' ' + kind + ' ';
        const size_t at = maced.rfind(entry);
        return at == std::string::npos ? 0 : std::stoul(maced.substr(at + entry.size()));
    }

    std::string ask(u8 frameType) const {
        const Handle asker;
        CTCPComm client(ApiCall(*static_cast<LarkApiContext*>(asker), "test"), 30);
        u8 type = 0;
        ByteString text;
        EXPECT_TRUE(client.Connect(kHost, port) == 0 && client.SendFramed(frameType, {}) == 0 &&
                    client.RecvFramed(type, text) == 0);
        return text.c_str();
    }

    int request() {
        return LARK_CMP_CertRequest(handle, kHost, port, kRef, kCode, kIdn, nullptr, signCert, signKey, kmCert, kmKey,
                                    caPubs);
    }
    int renew(unsigned char newKeys, const char* caCert = nullptr) {
        return LARK_CMP_CertUpdate(handle, kHost, port, newKeys, kIdn, caCert, signCert, signKey, kmCert, kmKey,
                                   caPubs);
    }
    int recover() { return LARK_CMP_CertRecovery(handle, kHost, port, kRef, kCode, signCert, signKey, kmCert, result); }
    int revokeInSoftware(unsigned reason) {
        return LARK_CMP_CertRevoke(handle, kHost, port, reason, signCert, signKey, kmCert, kmKey);
    }
    ByteString outputs() const { return ByteString::concat({signCert, signKey, kmCert, kmKey, caPubs, result}); }
    /// Has the handle trust the root that issues the authority's certificate, old and rolled over, and know both with
    /// `others` for paths.
    void trustRoot(std::initializer_list<ByteView> others = {}) const {
        ASSERT_EQ(LARK_CERT_AddTrustedCert(handle, In(TestPki::root().certificate)), LARK_OK);
        ByteString known = ByteString::concat({TestPki::root().certificate, TestPki::ca().certificate});
        for (const ByteView other : others) known = ByteString::concat({known, other});
        ASSERT_EQ(LARK_CERT_SetCaPubs(handle, In(tlv(0x30, {known}))), LARK_OK);
    }
    /// The authority's certificate alone, in caPubs: its key, and nothing that it certifies, is the authority's.
    void giveCa() const { ASSERT_EQ(LARK_CERT_SetCaPubs(handle, In(tlv(0x30, {TestPki::ca().certificate}))), LARK_OK); }
    /// The same with no caPubs: paths are found through the addresses of the certificates (RFC 5280, 4.2.2.1).
    void trustRootAlone() const {
        ASSERT_EQ(LARK_CERT_AddTrustedCert(handle, In(TestPki::root().certificate)), LARK_OK);
        ASSERT_EQ(LARK_CERT_FreeCaPubs(handle), LARK_OK);
    }
    void know(Evidence evidence) const {
        if (evidence == Evidence::CaPubs) trustRoot({openssl.get("peer.der")});
        // The cross-certificate before the authority's own, so that the holder's path goes through the peer.
        if (evidence == Evidence::CaPubsAndCross) {
            const ByteString known = ByteString::concat({TestPki::root().certificate, openssl.get("cross.der"),
                                                         openssl.get("peer.der"), TestPki::ca().certificate});
            ASSERT_EQ(LARK_CERT_SetCaPubs(handle, In(tlv(0x30, {known}))), LARK_OK);
        }
        if (evidence == Evidence::Addresses) trustRootAlone();
    }
    static const char* nameOf(Evidence evidence) {
        constexpr const char* kNames[] = {"no evidence", "addresses", "caPubs", "caPubs and a cross-certificate"};
        return kNames[static_cast<int>(evidence)];
    }
    /// Whether the handle finds a valid path for the certificate that the authority left in this file.
    int verifyLeft(const char* file) const {
        return LARK_CERT_Verify(handle, In(openssl.get(file)), LARK_CERT_TYPE_ANY, nullptr, 0, nullptr, nullptr);
    }

    /// Leaves in forged.der and forged.key a certificate under the authority's name of a key that is not the
    /// authority's, and the key: an RSA key (p, e) under which the authority's signature on `holder` verifies.
    void forgeKeyFor(ByteView holder) const {
        openssl.put("holder.der", holder);
        runCommand(
            "/usr/bin/python3 " + shellQuote(testsPath("LarkApi/cmp/forge.py")) + " holder.der forged.der forged.key",
            openssl.path());
        openssl.put("forged.pem", toPem("CERTIFICATE", openssl.get("forged.der")));
        openssl.put("holder.pem", toPem("CERTIFICATE", holder));
        // OpenSSL, which takes RSA exponents this long, verifies the holder's certificate under it.
        EXPECT_EQ(openssl.run("verify -partial_chain -no_check_time -CAfile forged.pem holder.pem"),
                  "holder.pem: OK\n");
    }

    /// What the authority finds in identity data that carries the holder's number and this random.
    static std::string identityWith(ByteView random) {
        return std::string("identity ") + kIdn + ' ' + toHex(random).c_str() + ';';
    }
    /// The same with the random of a signing key.
    std::string identityOf(ByteView signingKey) const {
        Out random;
        EXPECT_EQ(LARK_VID_GetRandomFromPriKey(handle, In(signingKey), random), LARK_OK);
        return identityWith(random);
    }

    ByteString publicKeyOf(ByteView key) const {
        openssl.put("key", key);
        return openssl.bytes("pkey -inform DER -in key -pubout -outform DER");
    }
    void expectPair(ByteView cert, ByteView key) const { EXPECT_EQ(derAt(cert, {0, 6}), publicKeyOf(key)); }
    /// Under one key of the authority: its own, or one that it rolled over to, which share its name.
    void expectVerifies(ByteView message) const {
        openssl.put("message", message);
        bool verifies = false;
        for (const ByteString& cert :
             {TestPki::ca().certificate, openssl.get("rolled.der"), openssl.get("newwithold.der")}) {
            openssl.put("issuer.pem", toPem("CERTIFICATE", cert));
            const CommandResult run =
                openssl.tryRun("cms -verify -inform DER -in message -CAfile issuer.pem -partial_chain -purpose any");
            verifies = verifies || (run.status == 0 && run.output == "text");
        }
        EXPECT_TRUE(verifies);
    }

    const OpenSsl openssl;
    const int port = unusedPort();
    /// Serves the issuers that the namesake's, its peer's and the rolled-over certificates name.
    /// Serves the issuers that the namesake's, its peer's, the cross-certificate's and the rolled-over certificates
    /// name, what the test leaves in holder-issuer.der for a holder whose certificates name this server, and the
    /// forged certificate.
    const HttpServer issuers{[&](const HttpRequest& request) {
        if (request.path == "/namesake-issuer.der" || request.path == "/cross-issuer.der")
            return httpResponse(openssl.get("peer.der"));
        if (request.path == "/holder-issuer.der" || request.path == "/forged.der")
            return httpResponse(openssl.get(request.path.substr(1)));
        return httpResponse(TestPki::root().certificate);
    }};
    const HolderIssuers holderIssuers;
    BackgroundProcess authority{startCommand(), openssl.path()};
    const SoftHsm hsm;
    const Handle handle{"DEBUG"};
    Out signCert, signKey, kmCert, kmKey, caPubs, result;
};

TEST_F(Cmp, EveryDialectIssuesAndRenews) {
    for (int ca = 0; ca <= 5; ++ca) {
        SCOPED_TRACE(ca);
        ASSERT_EQ(LARK_CMP_SetCA(handle, ca), ca == 0 ? LARK_ERR_BAD_ARGUMENT : LARK_OK);
        ASSERT_EQ(request(), LARK_OK) << handle.error() << journal();
        EXPECT_EQ(journal(), kConfirmed);
        expectPair(kmCert, kmKey);
        const ByteString first = publicKeyOf(signKey);

        for (const unsigned char newKeys : {0, 1}) {
            const ByteString before = signCert.copy();
            ASSERT_EQ(renew(newKeys), LARK_OK) << handle.error() << journal();
            EXPECT_EQ(journal(), kConfirmed);
            EXPECT_NE(signCert, before);
            EXPECT_EQ(publicKeyOf(signKey) != first, newKeys == 1);
            expectPair(signCert, signKey);
            expectPair(kmCert, kmKey);
        }
    }
    EXPECT_EQ(derAt(caPubs, {0, 0}), TestPki::ca().certificate);
    EXPECT_EQ(LARK_VID_GetRandomFromPriKey(handle, signKey, result), LARK_OK);
    EXPECT_FALSE(handle.logShows(result) || handle.logShows(signKey.view().sub(200, 64)));
    ASSERT_EQ(LARK_CMS_MakeSignedData(handle, LARK_CMS_CONTENT_INFO, signCert, signKey, In("text"), nullptr, result),
              LARK_OK);
    expectVerifies(result);
}

TEST_F(Cmp, AKeyThatTheAuthorityMadeIsKeptAndRecovered) {
    openssl.put("settings", kCaMakesKmKey);
    ASSERT_EQ(request(), LARK_OK) << handle.error() << journal();
    const ByteString escrowed = kmKey.copy();
    ASSERT_EQ(renew(0), LARK_OK) << handle.error() << journal();
    EXPECT_EQ(kmKey, escrowed);

    ASSERT_EQ(recover(), LARK_OK) << handle.error() << journal();
    expectPair(kmCert, result);
    EXPECT_EQ(result, escrowed);
    for (const auto& [trick, status] : {Misdeed{"krr strip", LARK_ERR_CMP_BAD_KRP},
                                        {"krr other-protection", LARK_ERR_CMP_BAD_KRP},
                                        {"krr drop", LARK_ERR_CMP_RECEIVE},
                                        {"krr other-subject", LARK_ERR_CMP_BAD_KRP},
                                        {"krr refuse", LARK_ERR_CMP_REJECTED}}) {
        openssl.put("trick", trick);
        EXPECT_EQ(recover(), status) << trick;
    }
    EXPECT_THAT(handle.error(), HasSubstr("(KRR)가 거절되었습니다. (사유 : Rejection : "));
}

// The dialect of LARK_CMP_SetCA(5) protects requests with DES-MAC, which pads a protected part of whole blocks with a
// whole zero block. The identity data name the issuer of the certificate that they are encrypted to, so the length of
// its name sets the length of the request.
TEST_F(Cmp, ARequestOfWholeBlocksPassesUnderDesMac) {
    ASSERT_EQ(LARK_CMP_SetCA(handle, 5), LARK_OK);
    openssl.run("genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out vid.key");
    const auto requestWithVidIssuer = [&](size_t nameLength) {
        openssl.run("req -new -x509 -key vid.key -out vid.pem -days 2 -set_serial 7 -subj /CN=" +
                    std::string(nameLength, 'v'));
        const std::string file = handle.workDir.put("vid.der", openssl.bytes("x509 -in vid.pem -outform DER"));
        EXPECT_EQ(LARK_CMP_CertRequest(handle, kHost, port, kRef, kCode, kIdn, file.c_str(), signCert, signKey, kmCert,
                                       kmKey, caPubs),
                  LARK_OK)
            << handle.error() << journal();
        return macedLength("ir", "des-mac");
    };
    const size_t first = requestWithVidIssuer(1);
    ASSERT_NE(first, 0U);
    const size_t aligned = requestWithVidIssuer(1 + (8 - first % 8) % 8);
    EXPECT_TRUE(aligned != 0 && aligned % 8 == 0) << aligned;
    EXPECT_EQ(journal(), "confirmed;confirmed;");
    expectPair(kmCert, kmKey);
}

// A certificate that does not allow what its key was asked for, or says what it allows twice (RFC 5280, 4.2), a second
// response to one request, and a KM certificate that the authority encrypts
// (LARK_CMP_SetCA(5)) and that decrypts to anything but one whole certificate, are refused before the confirmation,
// with nothing delivered.
TEST_F(Cmp, OnlyACertificateForWhatWasAskedIsTakenIn) {
    ASSERT_EQ(LARK_CMP_SetCA(handle, 5), LARK_OK);
    ASSERT_EQ(request(), LARK_OK) << handle.error() << journal();
    journal();
    const ByteString before = outputs();
    const char* const misdeeds[] = {"sign-usage-keyEncipherment",
                                    "sign-usage-dataEncipherment",
                                    "km-usage-dataEncipherment",
                                    "km-usage-digitalSignature",
                                    "sign-first-usage-keyEncipherment",
                                    "km-first-usage-digitalSignature",
                                    "km-cert-empty",
                                    "km-cert-padded",
                                    "sign-twice"};
    for (const char* misdeed : misdeeds) {
        openssl.put("trick", std::string("ir ") + misdeed);
        EXPECT_EQ(request(), LARK_ERR_CMP_BAD_IP) << misdeed << handle.error();
        openssl.put("trick", std::string("kur ") + misdeed);
        for (const unsigned char newKeys : {0, 1}) EXPECT_EQ(renew(newKeys), LARK_ERR_CMP_BAD_KUP) << misdeed;
        EXPECT_EQ(journal(), "") << misdeed;
        EXPECT_EQ(outputs(), before) << misdeed;
    }
    // A certificate for key management that allows signing as well serves key management.
    openssl.put("trick", "any km-usage-digitalSignature+keyEncipherment");
    ASSERT_EQ(request(), LARK_OK) << handle.error() << journal();
    expectPair(kmCert, kmKey);
}

// A request for signing alone takes no KM pair that the authority adds: it would be delivered, or moved onto a token,
// as a key that nobody asked for.
TEST_F(Cmp, APairThatWasNotAskedForIsRefused) {
    openssl.put("settings", "gen_cert=sign$alg_name=RSA$alg_info=1024$");
    ASSERT_EQ(request(), LARK_OK) << handle.error() << journal();
    EXPECT_TRUE(kmCert.empty());
    journal();
    const ByteString before = outputs();
    openssl.put("trick", "ir km-unasked");
    EXPECT_EQ(request(), LARK_ERR_CMP_BAD_IP) << handle.error();
    EXPECT_THAT(handle.error(), testing::HasSubstr("A KM pair answers no request."));
    EXPECT_EQ(journal(), "");
    EXPECT_EQ(outputs(), before);
}

TEST_F(Cmp, FurtherCertificatesTravelInLists) {
    openssl.put("settings",
                std::string(kBoth) + "other_cnt=1$other1_gen_cert=mail$other1_alg_name=RSA$other1_alg_info=1024$");
    // A further certificate has nowhere to go in the pairs: refused before the request is sent, and nothing issued.
    EXPECT_EQ(request(), LARK_ERR_CMP_SPECIAL_CERT) << handle.error() << journal();
    EXPECT_EQ(journal(), "");
    EXPECT_EQ(outputs(), ByteString());
    Out types, certs, keys;
    ASSERT_EQ(LARK_CMP_CertRequest2(handle, kHost, port, kRef, kCode, nullptr, nullptr, types, certs, keys, caPubs),
              LARK_OK);
    ASSERT_EQ(LARK_CMP_CertUpdate2(handle, kHost, port, 1, nullptr, nullptr, types, certs, keys, caPubs), LARK_OK)
        << handle.error() << journal();
    const auto typeList = [](const char* last) {
        return tlv(0x30, {tlv(0x04, {"sign"}), tlv(0x04, {"km"}), tlv(0x04, {last})});
    };
    EXPECT_EQ(types, typeList("mail"));
    expectPair(derContents(derAt(certs, {2})), derContents(derAt(keys, {2})));
    journal();

    const auto revoke = [&](unsigned reason, ByteView list) {
        return LARK_CMP_CertRevoke2(handle, kHost, port, reason, In(list), certs, keys);
    };
    EXPECT_EQ(revoke(8, types), LARK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(revoke(2, typeList("km")), LARK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(revoke(2, "junk"), LARK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(revoke(2, types), LARK_OK) << handle.error();
    EXPECT_EQ(journal(), "revoked 0640;revoked 0640;revoked 0640;");
    EXPECT_EQ(LARK_CMP_CertRevoke(handle, kHost, port, 6, nullptr, nullptr, In(derContents(derAt(certs, {1}))),
                                  In(derContents(derAt(keys, {1})))),
              LARK_OK)
        << handle.error();
    EXPECT_EQ(journal(), "revoked 0102;");

    openssl.put("settings",
                std::string(kBoth) + "other_cnt=1$other1_gen_cert=sign$other1_alg_name=RSA$other1_alg_info=1024$");
    EXPECT_EQ(request(), LARK_ERR_CMP_BAD_IP);
}

TEST_F(Cmp, AHostileAuthorityChangesNothing) {
    Out types, certs, keys;
    ASSERT_EQ(LARK_CMP_CertRequest2(handle, kHost, port, kRef, kCode, nullptr, nullptr, types, certs, keys, caPubs),
              LARK_OK)
        << handle.error() << journal();
    ASSERT_EQ(request(), LARK_OK) << handle.error() << journal();
    journal();
    const auto all = [&] { return ByteString::concat({signCert, signKey, kmCert, kmKey, types, certs, keys}); };
    const ByteString before = all();
    for (const auto& [trick, status] : kAgainstRequests) {
        openssl.put("trick", trick);
        EXPECT_EQ(request(), status) << trick << handle.error();
    }
    const auto renewInLists = [&](unsigned char newKeys) {
        return LARK_CMP_CertUpdate2(handle, kHost, port, newKeys, nullptr, nullptr, types, certs, keys, caPubs);
    };
    for (const auto& [trick, status] : kAgainstRenewals) {
        openssl.put("trick", trick);
        for (const unsigned char newKeys : {0, 1}) {
            EXPECT_EQ(renew(newKeys), status) << trick << ' ' << int{newKeys} << handle.error();
            EXPECT_EQ(renewInLists(newKeys), status) << trick << " in lists " << int{newKeys} << handle.error();
        }
    }
    EXPECT_EQ(journal(), "");
    EXPECT_EQ(all(), before);
    // Those certificates are refused for what they are, and an error message of the authority is its refusal.
    for (const auto& [trick, complaint] : {std::pair{"ir other-issuer", "not issued by the key of the CA certificate"},
                                           {"kur other-issuer", "not issued by the key of the CA certificate"},
                                           {"ir other-subject", "names another subject"},
                                           {"kur other-subject", "names another subject"},
                                           {"kur error-message", "no way"}}) {
        openssl.put("trick", trick);
        EXPECT_NE(std::string_view(trick).starts_with("ir") ? request() : renew(1), LARK_OK);
        EXPECT_THAT(handle.error(), HasSubstr(complaint)) << trick;
    }

    authority.stop();
    EXPECT_EQ(request(), LARK_ERR_CMP_CONNECT);
    ASSERT_EQ(LARK_CMP_SetProtocol(handle, LARK_CMP_HTTP), LARK_OK);
    EXPECT_EQ(request(), LARK_ERR_NOT_SUPPORTED);
}

// Before the genp is trusted nothing is sent that it asks for: neither the identity data nor the KM key that the
// authority is to keep, whose receipt it would note.
TEST_F(Cmp, ARenewalTrustsOnlyTheIssuerOrWhatATrustedRootVouchesFor) {
    openssl.put("settings", kCaKeepsKmKey);
    ASSERT_EQ(request(), LARK_OK) << handle.error() << journal();
    journal();
    opened();
    const ByteString before = outputs();
    for (const char* trick : {"genm impostor", "genm strip", "genm other-protection", "any rollover"}) {
        openssl.put("trick", trick);
        for (const unsigned char newKeys : {0, 1}) {
            EXPECT_EQ(renew(newKeys), kUntrusted) << trick << handle.error();
            EXPECT_EQ(opened(), "") << trick;
        }
    }
    EXPECT_THAT(handle.error(), HasSubstr("GENP 메시지를 신뢰하는 CA 인증서로 검증하지 못하였습니다."));
    EXPECT_THAT(handle.error(), HasSubstr("LARK_CERT_AddTrustedCert"));
    openssl.put("trick", "genm strip");
    EXPECT_EQ(renew(1), kUntrusted);
    EXPECT_THAT(handle.error(), HasSubstr("GENP 메시지가 서명되지 않았습니다."));
    openssl.put("trick", "kur impostor");
    EXPECT_EQ(renew(1), kUntrusted);
    EXPECT_THAT(handle.error(), HasSubstr("KUP 메시지를 신뢰하는 CA 인증서로 검증하지 못하였습니다."));
    // A refusal that the authority did not sign is not passed off as its words.
    for (const auto& [trick, complaint] : {std::pair{"genm refuse impostor", "GENP 메시지를 신뢰하는 CA 인증서로"},
                                           {"genm refuse strip", "GENP 메시지가 서명되지 않았습니다."},
                                           {"kur refuse impostor", "KUP 메시지를 신뢰하는 CA 인증서로"},
                                           {"kur refuse strip", "KUP 메시지가 서명되지 않았습니다."}}) {
        openssl.put("trick", trick);
        EXPECT_EQ(renew(0), kUntrusted) << trick;
        EXPECT_THAT(handle.error(), AllOf(HasSubstr(complaint), Not(HasSubstr("no way")))) << trick;
    }
    EXPECT_EQ(outputs(), before);
    EXPECT_EQ(journal(), "");

    // Once the holder trusts the root that vouches for the new key, the renewal goes on; the impostor's does not. The
    // second renews what the new key certified, and so needs its certificate.
    openssl.put("settings", kBoth);
    trustRoot({openssl.get("rolled.der")});
    openssl.put("trick", "any impostor");
    EXPECT_EQ(renew(1), kUntrusted);
    openssl.put("trick", "any rollover");
    for (const unsigned char newKeys : {0, 1}) {
        ASSERT_EQ(renew(newKeys), LARK_OK) << handle.error() << journal();
        expectPair(signCert, signKey);
        expectPair(kmCert, kmKey);
    }
    EXPECT_EQ(journal(), "confirmed;confirmed;");
}

// A peer CA that the trusted root certifies gives a key of its own the authority's name: its certificate has a valid
// path, whether the holder's caPubs or the certificates' addresses lead to the peer, and still speaks for nobody. The
// KM key that the authority is to keep and the identity data never reach it.
TEST_F(Cmp, ANamesakeUnderTheSameRootIsNotTheAuthority) {
    openssl.put("settings", kCaKeepsKmKey);
    ASSERT_EQ(request(), LARK_OK) << handle.error() << journal();
    journal();
    opened();
    const ByteString before = outputs();
    for (const bool throughAddresses : {false, true}) {
        SCOPED_TRACE(throughAddresses ? "through addresses" : "through caPubs");
        if (throughAddresses) {
            trustRootAlone();
        } else {
            trustRoot({openssl.get("peer.der")});
        }
        ASSERT_EQ(LARK_CERT_SetVerifyEnv1(handle, LARK_RANGE_FULL, 0, 0, nullptr), LARK_OK);
        ASSERT_EQ(verifyLeft("namesake.der"), LARK_OK) << handle.error();
        for (const auto& [trick, status] : kAgainstTrustingHolders) {
            openssl.put("trick", trick);
            for (const unsigned char newKeys : {0, 1}) {
                EXPECT_EQ(renew(newKeys), status) << trick << ' ' << int{newKeys} << handle.error();
                // A kur goes to the authority of the genp, and so what it carries.
                EXPECT_EQ(opened().empty(), !std::string_view(trick).starts_with("kur")) << trick;
            }
        }
        openssl.put("trick", "rr namesake");
        EXPECT_EQ(revokeInSoftware(LARK_REVOKED_SUPERSEDED), kUntrusted) << handle.error();
    }
    EXPECT_EQ(outputs(), before);
    EXPECT_EQ(journal(), "revoked 0308;revoked 0308;revoked 0308;revoked 0308;") << "and nothing confirmed";

    // The authority's own rollovers go on, where the holder's caPubs give the path of its certificate: a newWithOld
    // certificate, and one that its root certifies, given for renewing what they certified.
    openssl.put("settings", kBoth);
    trustRoot({openssl.get("newwithold.der"), openssl.get("rolled.der")});
    for (const char* trick : {"any newwithold", "any rollover"}) {
        openssl.put("trick", trick);
        for (const unsigned char newKeys : {0, 1}) {
            ASSERT_EQ(renew(newKeys), LARK_OK) << trick << handle.error() << journal();
            expectPair(signCert, signKey);
        }
        EXPECT_EQ(revokeInSoftware(LARK_REVOKED_SUPERSEDED), LARK_OK) << trick << handle.error();
    }
}

// Who speaks for the authority is settled by the holder's own path alone, whatever an answer brings in its
// extraCerts, in the genp or through the addresses of its certificates; a refusal changes nothing that the holder has,
// and neither the identity data nor the KM key that the authority is to keep reach a signer that is not the authority.
TEST_F(Cmp, OnlyTheHoldersOwnPathNamesTheAuthority) {
    openssl.put("settings", kCaKeepsKmKey);
    for (const Evidence evidence : kEvidence) {
        know(evidence);
        for (const AnswerSigner& signer : kAnswerSigners) {
            SCOPED_TRACE(std::string(signer.trick) + " with " + nameOf(evidence));
            // Certificates that the authority's own key issued, whatever key issued those of the step before: where
            // the holder gave the authority's certificate, what another key issued has no OLD that the holder gave.
            const auto freshPairs = [&] {
                openssl.put("trick", "");
                ASSERT_EQ(request(), LARK_OK) << handle.error() << journal();
                journal();
                opened();
                openssl.put("trick", signer.trick);
            };
            freshPairs();
            const int renewal = expectedOf(signer, evidence, {"genm", "kur"});
            for (const unsigned char newKeys : {0, 1}) {
                if (renewal == LARK_OK && newKeys == 1) freshPairs();
                const ByteString before = outputs();
                EXPECT_EQ(renew(newKeys), renewal) << int{newKeys} << handle.error();
                EXPECT_EQ(journal(), renewal == LARK_OK ? kConfirmed : "") << int{newKeys};
                EXPECT_EQ(opened().empty(), renewal != LARK_OK) << int{newKeys};
                if (renewal == LARK_OK) {
                    expectPair(signCert, signKey);
                } else {
                    EXPECT_EQ(outputs(), before) << int{newKeys};
                }
            }
            if (renewal == LARK_OK) freshPairs();
            const ByteString before = outputs();
            EXPECT_EQ(revokeInSoftware(LARK_REVOKED_SUPERSEDED), expectedOf(signer, evidence, {"rr"}))
                << handle.error();
            EXPECT_EQ(journal(), "revoked 0308;revoked 0308;") << "the authority revokes, believed or not";
            EXPECT_EQ(outputs(), before);
        }
    }
}

// A signature that verifies under a key says who signed, never whose key it is: anyone can make an RSA key under which
// the authority's signature on the holder's certificate verifies, and sign with it under the authority's name. It signs
// no answer that is believed, whatever the holder knows, nor takes the identity data as the CaCert of an http address;
// nothing that it could open leaves, and nothing changes.
TEST_F(Cmp, AKeyIsTheAuthoritysByItsValuesNotByASignature) {
    openssl.put("settings", kCaKeepsKmKey);
    ASSERT_EQ(request(), LARK_OK) << handle.error() << journal();
    journal();
    opened();
    forgeKeyFor(signCert);
    const std::string forgedAt = issuers.url("/forged.der");
    const ByteString before = outputs();
    for (const Evidence evidence : {Evidence::None, Evidence::CaPubs}) {
        SCOPED_TRACE(nameOf(evidence));
        know(evidence);
        for (const char* trick : {"any forged", "genm forged", "kur forged"}) {
            openssl.put("trick", trick);
            for (const unsigned char newKeys : {0, 1}) {
                EXPECT_EQ(renew(newKeys), kUntrusted) << trick << ' ' << int{newKeys} << handle.error();
                // A kur goes to the authority of the genp, and so what it carries.
                EXPECT_EQ(opened().empty(), !std::string_view(trick).starts_with("kur")) << trick;
            }
        }
        openssl.put("trick", "rr forged");
        EXPECT_EQ(revokeInSoftware(LARK_REVOKED_SUPERSEDED), kUntrusted) << handle.error();
        EXPECT_EQ(journal(), "revoked 0308;revoked 0308;")
            << "the authority revokes, believed or not; nothing is confirmed";
        openssl.put("trick", "");
        EXPECT_EQ(renew(1, forgedAt.c_str()), LARK_ERR_CMP_UNTRUSTED_IDENTITY_CERT) << handle.error();
        EXPECT_EQ(opened(), "");
        EXPECT_EQ(outputs(), before);
    }
    EXPECT_EQ(journal(), "");
}

// A peer CA under the trusted root serves, at the address that the holder's certificates name, its own
// cross-certificate of the authority's key under the authority's name: the holder's path then runs through the peer,
// and the peer's namesake of the authority would pass for a rollover under OLD's issuer. Only the caller's own
// certificates name that issuer: the namesake renews and revokes nothing. The authority's own key and its newWithOld
// still do through the addresses alone, and its rollover where the caPubs give the path.
TEST_F(Cmp, ACrossCertificateFromTheDirectoryNamesNoIssuer) {
    openssl.put("settings", kCaKeepsKmKey);
    openssl.put("holder-aia", issuers.url("/holder-issuer.der"));
    openssl.put("holder-issuer.der", openssl.get("cross.der"));
    ASSERT_EQ(request(), LARK_OK) << handle.error() << journal();
    journal();
    opened();
    trustRootAlone();
    const ByteString before = outputs();
    for (const char* trick : {"any namesake", "kur namesake"}) {
        openssl.put("trick", trick);
        for (const unsigned char newKeys : {0, 1}) {
            EXPECT_EQ(renew(newKeys), kUntrusted) << trick << ' ' << int{newKeys} << handle.error();
            EXPECT_EQ(opened().empty(), !std::string_view(trick).starts_with("kur")) << trick;
        }
    }
    openssl.put("trick", "rr namesake");
    EXPECT_EQ(revokeInSoftware(LARK_REVOKED_SUPERSEDED), kUntrusted) << handle.error();
    EXPECT_EQ(outputs(), before);
    EXPECT_EQ(journal(), "revoked 0308;revoked 0308;") << "and nothing confirmed";

    // The authority's own certificate at that address.
    openssl.put("holder-issuer.der", TestPki::ca().certificate);
    for (const char* trick : {"", "any newwithold"}) {
        openssl.put("trick", "");
        ASSERT_EQ(request(), LARK_OK) << handle.error() << journal();
        openssl.put("trick", trick);
        for (const unsigned char newKeys : {0, 1}) {
            ASSERT_EQ(renew(newKeys), LARK_OK) << trick << handle.error() << journal();
            expectPair(signCert, signKey);
        }
        EXPECT_EQ(revokeInSoftware(LARK_REVOKED_SUPERSEDED), LARK_OK) << trick << handle.error();
    }
    // The root and the authority's certificate in caPubs: its rollover under the root, given too for the second
    // renewal.
    trustRoot({openssl.get("rolled.der")});
    openssl.put("trick", "any rollover");
    for (const unsigned char newKeys : {0, 1}) {
        ASSERT_EQ(renew(newKeys), LARK_OK) << handle.error() << journal();
        expectPair(signCert, signKey);
    }
    EXPECT_EQ(revokeInSoftware(LARK_REVOKED_SUPERSEDED), LARK_OK) << handle.error();
}

// Each certificate stands on its own response: a KM response that is not a grant refuses the whole request, even
// when it carries its certificate and key.
TEST_F(Cmp, EachCertificateStandsOnItsOwnStatus) {
    openssl.put("settings", kCaMakesKmKey);
    ASSERT_EQ(request(), LARK_OK) << handle.error() << journal();
    journal();
    const ByteString before = outputs();
    for (const char* status : kKmStatuses) {
        for (const char* name : {"ir", "kur"}) {
            openssl.put("trick", std::string(name) + ' ' + status);
            for (const unsigned char newKeys : {0, 1}) {
                EXPECT_EQ(*name == 'i' ? request() : renew(newKeys), LARK_ERR_CMP_REJECTED)
                    << name << ' ' << status << handle.error();
                EXPECT_THAT(handle.error(), HasSubstr("km held")) << name << ' ' << status;
            }
        }
    }
    EXPECT_EQ(outputs(), before);
    EXPECT_EQ(journal(), "") << "none was confirmed";
}

// The KM certificate recovered is the holder's, issued by the key of the genp's certificate under its name; an error
// message of the authority is its refusal, and an answer that stops half-way times out as a silent one.
TEST_F(Cmp, ARecoveredCertificateIsTheAuthoritys) {
    openssl.put("settings", kCaMakesKmKey);
    ASSERT_EQ(request(), LARK_OK) << handle.error() << journal();
    ASSERT_EQ(recover(), LARK_OK) << handle.error() << journal();
    journal();
    handle.configure("[LARK_OPTION]\nTIME_OUT = 1\n");
    const ByteString before = outputs();
    for (const auto& [trick, status, text] :
         {std::tuple{"krr other-issuer", LARK_ERR_CMP_BAD_KRP, "CA 인증서의 키가 발급하지 않았습니다."},
          {"krr peer-issued", LARK_ERR_CMP_BAD_KRP, "CA 인증서의 키가 발급하지 않았습니다."},
          {"krr other-subject", LARK_ERR_CMP_BAD_KRP, "다른 주체의 것입니다."},
          {"krr error-message", LARK_ERR_CMP_REJECTED, "no way"},
          {"krr stall", LARK_ERR_TIMEOUT, "CA Server"},
          {"kur stall", LARK_ERR_TIMEOUT, "CA Server"},
          {"genm stall", LARK_ERR_TIMEOUT, "CA Server"}}) {
        openssl.put("trick", trick);
        EXPECT_EQ(std::string_view(trick).starts_with("krr") ? recover() : renew(1), status) << trick << handle.error();
        EXPECT_THAT(handle.error(), HasSubstr(text)) << trick;
    }
    EXPECT_EQ(outputs(), before);
    EXPECT_EQ(journal(), "") << "none was confirmed";
}

TEST_F(Cmp, ARevocationCountsOnlyUnderTheIssuersKey) {
    ASSERT_EQ(request(), LARK_OK) << handle.error() << journal();
    for (const auto& [trick, status] : kAgainstRevocations) {
        openssl.put("trick", trick);
        EXPECT_EQ(revokeInSoftware(LARK_REVOKED_SUPERSEDED), status) << trick << handle.error();
    }
    openssl.put("trick", "rr strip");
    EXPECT_EQ(revokeInSoftware(LARK_REVOKED_SUPERSEDED), kUntrusted);
    EXPECT_THAT(handle.error(), HasSubstr("RP 메시지가 서명되지 않았습니다."));
    openssl.put("trick", "rr refuse impostor");
    EXPECT_EQ(revokeInSoftware(LARK_REVOKED_SUPERSEDED), kUntrusted);
    EXPECT_THAT(handle.error(), AllOf(HasSubstr("RP 메시지를 신뢰하는 CA 인증서로"), Not(HasSubstr("no way"))));
    openssl.put("trick", "rr refuse");
    EXPECT_EQ(revokeInSoftware(LARK_REVOKED_SUPERSEDED), LARK_ERR_CMP_REJECTED);
    EXPECT_THAT(handle.error(), HasSubstr("no way"));
    openssl.put("trick", "rr error-message");
    EXPECT_EQ(revokeInSoftware(LARK_REVOKED_SUPERSEDED), LARK_ERR_CMP_REJECTED);
    EXPECT_THAT(handle.error(), HasSubstr("no way"));
    for (const char* trick : {"rr one-status", "rr extra-status"}) {
        openssl.put("trick", trick);
        EXPECT_EQ(revokeInSoftware(LARK_REVOKED_SUPERSEDED), LARK_ERR_CMP_BAD_RP);
        EXPECT_THAT(handle.error(), HasSubstr("폐지를 요청한 인증서 수(2)와 다릅니다.")) << trick;
    }
    openssl.put("trick", "rr rollover");
    trustRoot();
    EXPECT_EQ(revokeInSoftware(LARK_REVOKED_SUPERSEDED), LARK_OK) << handle.error();
    openssl.put("trick", "");
    EXPECT_EQ(revokeInSoftware(LARK_REVOKED_SUPERSEDED), LARK_OK) << handle.error();
}

// A key that the authority made, or sent back, must be the private half of the certificate's key before it is given
// out or takes the place of the holder's.
TEST_F(Cmp, AKeyThatIsNotTheCertificatesIsNeverDelivered) {
    openssl.put("settings", kCaMakesKmKey);
    Out types, certs, keys;
    ASSERT_EQ(LARK_CMP_CertRequest2(handle, kHost, port, kRef, kCode, nullptr, nullptr, types, certs, keys, caPubs),
              LARK_OK)
        << handle.error() << journal();
    ASSERT_EQ(request(), LARK_OK) << handle.error() << journal();
    journal();
    const auto all = [&] { return ByteString::concat({outputs(), types, certs, keys}); };
    const ByteString before = all();
    const std::pair<std::string, std::function<int()>> asks[] = {
        {"ir", [&] { return request(); }},
        {"kur", [&] { return renew(1); }},
        {"kur",
         [&] { return LARK_CMP_CertUpdate2(handle, kHost, port, 1, nullptr, nullptr, types, certs, keys, caPubs); }},
        {"krr", [&] { return recover(); }},
    };
    for (const char* misdeed : kNotTheKey) {
        for (const auto& [name, ask] : asks) {
            openssl.put("trick", name + ' ' + misdeed);
            EXPECT_EQ(ask(), LARK_ERR_KEY_PAIR_MISMATCH) << name << ' ' << misdeed << handle.error();
            EXPECT_EQ(all(), before) << name << ' ' << misdeed;
            // What the authority sent is not the caller's to convert: no hint speaks of it.
            EXPECT_THAT(handle.error(), Not(AnyOf(HasSubstr("pkcs8 -topk8"), HasSubstr("LARK_PEM_Decode"))))
                << name << ' ' << misdeed;
        }
    }
    EXPECT_EQ(journal(), "") << "none was confirmed";
}

TEST_F(Cmp, TheIdentityDataGoesToTheNamedCertificate) {
    ASSERT_EQ(request(), LARK_OK) << handle.error() << journal();
    EXPECT_EQ(opened(), identityOf(signKey)) << "encrypted to the certificate of the genp";

    const Identity& named = TestPki::bob();
    openssl.putIdentity("vid", named);
    EXPECT_EQ(request(), LARK_ERR_CMP_RECEIVE);
    EXPECT_THAT(journal(), HasSubstr("identity data for another certificate"));

    // The caller's own file names any certificate.
    const std::string file = handle.workDir.put("vid.der", named.certificate);
    ASSERT_EQ(LARK_CMP_CertRequest(handle, kHost, port, kRef, kCode, kIdn, file.c_str(), signCert, signKey, kmCert,
                                   kmKey, caPubs),
              LARK_OK)
        << handle.error() << journal();
    EXPECT_EQ(opened(), identityOf(signKey));
    ASSERT_EQ(LARK_CMP_CertUpdate(handle, kHost, port, 1, kIdn, file.c_str(), signCert, signKey, kmCert, kmKey, caPubs),
              LARK_OK)
        << handle.error() << journal();
    EXPECT_EQ(opened(), identityOf(signKey));
    EXPECT_EQ(journal(), "confirmed;confirmed;");

    // What a web server or a directory hands out may come from whoever is on the way: it serves only when it is the
    // authority's, by the rule of its renewals, or in an enrolment under its name, of a key that the genp gives or
    // certifies, for encryption and on a valid path.
    ByteString served;
    const HttpServer web([&](const HttpRequest&) { return httpResponse(served); });
    Slapd directory;
    int published = 0;
    const auto locations = [&] {
        const std::string entry = "cn=VID" + std::to_string(++published) + ",c=KR";
        directory.publish(entry, "userCertificate", {served});
        std::string shouted = web.url("/vid.der");
        shouted.replace(0, 4, "HTTP");
        return std::vector<std::string>{shouted, directory.url(entry + "?cACertificate")};
    };
    const ByteString authorityOwn = openssl.get("vidca.der");
    const ByteString namesake = openssl.get("namesake.der");
    const ByteString namesakeForEncryption = openssl.get("vidnamesake.der");
    openssl.put("vid.pem", openssl.bytes("x509 -inform DER -in vidca.der"));
    openssl.put("vid.key", openssl.get("vidca.key"));
    const ByteString before = outputs();
    const struct {
        const char* what;
        ByteView cert;
        bool trustsRoot;
        int enrolment;
        int renewal;
    } cases[] = {
        {"the authority's, on no trusted path", authorityOwn, false, LARK_ERR_CMP_UNTRUSTED_IDENTITY_CERT,
         LARK_ERR_CMP_UNTRUSTED_IDENTITY_CERT},
        {"another holder's", named.certificate, true, LARK_ERR_CMP_UNTRUSTED_IDENTITY_CERT,
         LARK_ERR_CMP_UNTRUSTED_IDENTITY_CERT},
        {"the authority's for signing", TestPki::ca().certificate, true, LARK_ERR_CMP_UNTRUSTED_IDENTITY_CERT, LARK_OK},
        {"a namesake's", namesake, true, LARK_ERR_CMP_UNTRUSTED_IDENTITY_CERT, LARK_ERR_CMP_UNTRUSTED_IDENTITY_CERT},
        // Under the authority's name, for encryption, on a valid path: but the peer's word, not the genp's.
        {"a namesake's for encryption", namesakeForEncryption, true, LARK_ERR_CMP_UNTRUSTED_IDENTITY_CERT,
         LARK_ERR_CMP_UNTRUSTED_IDENTITY_CERT},
        {"the authority's", authorityOwn, true, LARK_OK, LARK_OK},
    };
    for (const auto& [what, cert, trustsRoot, enrolment, renewal] : cases) {
        served = cert;
        if (trustsRoot) trustRoot({openssl.get("peer.der")});
        for (const std::string& location : locations()) {
            SCOPED_TRACE(std::string(what) + " at " + location);
            const ByteString held = outputs();
            EXPECT_EQ(LARK_CMP_CertRequest(handle, kHost, port, kRef, kCode, kIdn, location.c_str(), signCert, signKey,
                                           kmCert, kmKey, caPubs),
                      enrolment)
                << handle.error() << journal();
            EXPECT_EQ(opened(), enrolment == LARK_OK ? identityOf(signKey) : "");
            EXPECT_EQ(outputs() == held, enrolment != LARK_OK);
            if (served == TestPki::ca().certificate) continue;  // the authority opens only with its key for encryption
            EXPECT_EQ(LARK_CMP_CertUpdate(handle, kHost, port, 1, kIdn, location.c_str(), signCert, signKey, kmCert,
                                          kmKey, caPubs),
                      renewal)
                << handle.error() << journal();
            EXPECT_EQ(opened(), renewal == LARK_OK ? identityOf(signKey) : "");
        }
    }
    // What an answer brings names no old CA: with the peer's cross-certificate of the authority's key and the peer's
    // own certificate in the honest genp's extraCerts, the namesake at the address is still refused.
    served = namesake;
    openssl.put("trick", "genm carry-cross");
    for (const std::string& location : locations()) {
        EXPECT_EQ(LARK_CMP_CertUpdate(handle, kHost, port, 1, kIdn, location.c_str(), signCert, signKey, kmCert, kmKey,
                                      caPubs),
                  LARK_ERR_CMP_UNTRUSTED_IDENTITY_CERT)
            << location << handle.error();
        EXPECT_EQ(opened(), "");
    }
    EXPECT_NE(outputs(), before);
    EXPECT_THAT(journal(), Not(HasSubstr("Traceback")));

    const std::string missing = handle.workDir.path("missing.der");
    EXPECT_EQ(LARK_CMP_CertRequest(handle, kHost, port, kRef, kCode, kIdn, missing.c_str(), signCert, signKey, kmCert,
                                   kmKey, caPubs),
              LARK_ERR_FILE_READ);
    EXPECT_EQ(handle.error(), "[LARK_CMP_CertRequest] \"" + missing + "\" 위치의 파일을 읽는데 실패하였습니다.");
    EXPECT_EQ(LARK_CMP_CertRequest(handle, kHost, port, kRef, kCode, kIdn, "https://127.0.0.1/vid.der", signCert,
                                   signKey, kmCert, kmKey, caPubs),
              LARK_ERR_UNSUPPORTED_PROTOCOL);
    EXPECT_EQ(opened(), "");
}

TEST_F(Cmp, AnArchivedKeyReachesTheAuthority) {
    ASSERT_EQ(request(), LARK_OK) << handle.error() << journal();
    EXPECT_THAT(opened(), Not(HasSubstr("archived"))) << "the holder keeps the key";

    openssl.put("settings", kCaKeepsKmKey);
    ASSERT_EQ(request(), LARK_OK) << handle.error() << journal();
    EXPECT_EQ(opened(), identityOf(signKey) + "archived;");
    const ByteString archived = kmKey.copy();
    for (const unsigned char newKeys : {0, 1}) {
        ASSERT_EQ(renew(newKeys), LARK_OK) << handle.error() << journal();
        EXPECT_EQ(opened(), identityOf(signKey) + "archived;");
        EXPECT_EQ(kmKey == archived, newKeys == 0);
        expectPair(kmCert, kmKey);
    }

    openssl.put("settings", kCaMakesKmKey);
    ASSERT_EQ(request(), LARK_OK) << handle.error() << journal();
    EXPECT_EQ(opened(), identityOf(signKey)) << "the authority has the key already";
    ASSERT_EQ(renew(0), LARK_OK) << handle.error() << journal();
    EXPECT_EQ(opened(), identityOf(signKey) + "archived;") << "the kept key goes back with the renewal";
    EXPECT_EQ(journal(), "confirmed;confirmed;confirmed;confirmed;confirmed;confirmed;");
}

TEST_F(Cmp, KcdsaSigningKeysAreEnrolledAndRenewed) {
    const auto settings = [](const char* bits) {
        return std::string("gen_cert=both$alg_name=KCDSA$alg_info=") + bits +
               "$km_alg_name=RSA$km_alg_info=1024$km_key_gen=user$km_key_backup=user$";
    };
    const auto expectKcdsa = [&] {
        EXPECT_EQ(derAt(signCert, {0, 6, 0, 0}), derOid("1.2.410.200004.1.21"));
        Out signature;
        ASSERT_EQ(LARK_CRYPT_Sign(handle, signCert, signKey, LARK_HASH_SHA1, In("text"), signature), LARK_OK);
        EXPECT_EQ(LARK_CRYPT_Verify(handle, signCert, LARK_HASH_SHA1, In("text"), signature), LARK_OK);
        expectPair(kmCert, kmKey);
    };

    openssl.put("settings", settings("1024"));
    EXPECT_EQ(request(), LARK_ERR_CMP_MAKE_IR) << "signs with SHA-1 only";
    EXPECT_THAT(handle.error(), HasSubstr("The SHA256 with KCDSA 1024bit is not supported."));
    for (const auto& [bits, hash] : {std::pair{"2048", LARK_HASH_SHA256}, {"1024", LARK_HASH_SHA1}}) {
        SCOPED_TRACE(bits);
        openssl.put("settings", settings(bits));
        ASSERT_EQ(LARK_API_SetHashAlgo(handle, hash), LARK_OK);
        ASSERT_EQ(request(), LARK_OK) << handle.error() << journal();
        expectKcdsa();
        for (const unsigned char newKeys : {0, 1}) {
            const ByteString before = derAt(signCert, {0, 6});
            ASSERT_EQ(renew(newKeys), LARK_OK) << handle.error() << journal();
            EXPECT_EQ(derAt(signCert, {0, 6}) != before, newKeys == 1);
            expectKcdsa();
        }
        EXPECT_EQ(journal(), "confirmed;confirmed;confirmed;");
    }
}

/// A three-level PKI that OpenSSL makes: a root, an intermediate CA that certifies the authority, the holder's
/// certificate, the authority's rollover under the intermediate, and a peer CA under the root with its namesake of the
/// authority and its cross-certificate of the authority's key. Each of the authority's names is made once more spelt
/// otherwise, in capitals and as a PrintableString, which RFC 5280, 7.1 holds for the same name: the authority's
/// certificate (whose key issues a second holder), the rollover, the namesake and the cross-certificate; the
/// cross-certificate's key is also spelt otherwise.
class ThreeLevels {
public:
    ThreeLevels() {
        openssl.put("ca.ext",
                    "basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n"
                    "certificatePolicies=2.5.29.32.0\nsubjectKeyIdentifier=hash\n"
                    "authorityKeyIdentifier=keyid\n");
        openssl.put("holder.ext", "keyUsage=critical,digitalSignature\nauthorityKeyIdentifier=keyid\n");
        openssl.run(
            "req -x509 -newkey rsa:2048 -nodes -keyout root.key -subj /CN=Root3 -days 3700 -out root.pem "
            "-addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign "
            "-addext subjectKeyIdentifier=hash 2>/dev/null");
        issue("ica", "ica", "Intermediate3", "root", "ca.ext", 3690);
        issue("ca", "ca", "Authority3", "ica", "ca.ext", 3680);
        issue("holder", "holder", "Holder3", "ca", "holder.ext", 3670);
        issue("rolled", "rolled", "Authority3", "ica", "ca.ext", 3680);
        issue("peer", "peer", "Peer3", "root", "ca.ext", 3690);
        issue("namesake", "namesake", "Authority3", "peer", "ca.ext", 3680);
        issue("cross", "ca", "Authority3", "peer", "ca.ext", 3680);
        openssl.put("printable.cnf", "[req]\ndistinguished_name=dn\nstring_mask=default\n[dn]\n");
        issue("respelt-ca", "ca", "AUTHORITY3", "ica", "ca.ext", 3680, kPrintable);
        issue("respelt-holder", "holder", "Holder3", "respelt-ca", "holder.ext", 3670);
        issue("respelt-rolled", "rolled", "AUTHORITY3", "ica", "ca.ext", 3680, kPrintable);
        issue("respelt-namesake", "namesake", "AUTHORITY3", "peer", "ca.ext", 3680, kPrintable);
        issue("respelt-cross", "ca", "AUTHORITY3", "peer", "ca.ext", 3680, kPrintable);
        // A second CA under the root that bears the intermediate's name, with its cross-certificate of the authority's
        // key and its namesake of the authority.
        issue("ica-namesake", "ica-namesake", "Intermediate3", "root", "ca.ext", 3690);
        issue("ica-namesake-cross", "ca", "Authority3", "ica-namesake", "ca.ext", 3680);
        issue("ica-namesake-rolled", "ica-namesake-rolled", "Authority3", "ica-namesake", "ca.ext", 3680);
        // The cross-certificate and the authority's certificate once more, their key's rsaEncryption without the NULL
        // parameters: the same key.
        for (const auto& [name, issuerKey] : {std::pair{"cross", "peer"}, {"ca", "ica"}}) {
            const std::string respelt = std::string("respelt-key-") + name;
            const ByteString cert = der(name);
            const ByteString tbs = derReplace(derAt(cert, {0}), {6, 0}, tlv(0x30, {derOid("1.2.840.113549.1.1.1")}));
            openssl.put(respelt + ".tbs", tbs);
            const ByteString signature =
                openssl.bytes("dgst -sha256 -sign " + std::string(issuerKey) + ".key " + respelt + ".tbs");
            openssl.put(respelt + ".der", tlv(0x30, {tbs, derAt(cert, {1}), tlv(0x03, {hex("00"), signature})}));
            openssl.run("x509 -inform DER -in " + respelt + ".der -out " + respelt + ".pem");
        }
    }

    ByteString der(const std::string& name) const { return openssl.bytes("x509 -in " + name + ".pem -outform DER"); }
    ByteString list(std::initializer_list<const char*> names) const {
        ByteString certs;
        for (const char* name : names) certs = ByteString::concat({certs, der(name)});
        return tlv(0x30, {certs});
    }

private:
    static constexpr char kPrintable[] = " -config printable.cnf";

    /// `name`.pem for the key `key`.key, made if need be, under `subject`, by `issuer`, for `days`: none outlives
    /// its issuer.
    void issue(const std::string& name, const std::string& key, const std::string& subject, const std::string& issuer,
               const char* extensions, int days, const char* request = "") {
        const std::string keyOption = name == key ? "-newkey rsa:2048 -nodes -keyout " : "-key ";
        openssl.run("req -new" + std::string(request) + " " + keyOption + key + ".key -subj /CN=" + subject + " -out " +
                    name + ".csr 2>/dev/null");
        m_keys[name] = key;
        openssl.run("x509 -req -in " + name + ".csr -CA " + issuer + ".pem -CAkey " + m_keys.at(issuer) +
                    ".key -CAcreateserial -days " + std::to_string(days) + " -extfile " + extensions + " -out " + name +
                    ".pem 2>/dev/null");
    }

    const OpenSsl openssl;
    /// The key of each certificate made.
    std::map<std::string, std::string> m_keys{{"root", "root"}};
};

// In a three-level PKI the rollover that the intermediate certifies is the authority, where the holder's caPubs give
// the path; the peer's namesake never is, and a cross-certificate of the authority's key by the peer, or by a CA that
// bears the intermediate's name, stops the rollover too, whatever the order of the caPubs. Names compare as RFC 5280
// has it: spelt otherwise, each is the same name, the holder's issuer as the rollover, namesake and cross-certificate.
TEST(CmpRule, ThreeLevelsNameTheAuthorityByTheHoldersPath) {
    const ThreeLevels pki;
    const struct {
        const char* what;
        const char* holder;
        ByteString caPubs;
        bool rolled;
    } cases[] = {
        {"caPubs", "holder", pki.list({"root", "ica", "ca", "peer"}), true},
        {"caPubs with the cross-certificate after", "holder", pki.list({"root", "ica", "ca", "peer", "cross"}), false},
        {"caPubs with the cross-certificate first", "holder", pki.list({"root", "cross", "peer", "ica", "ca"}), false},
        {"the holder's issuer respelt", "respelt-holder", pki.list({"root", "ica", "ca", "peer"}), true},
        {"the cross-certificate respelt", "holder", pki.list({"root", "ica", "ca", "peer", "respelt-cross"}), false},
        {"both respelt", "respelt-holder", pki.list({"root", "respelt-cross", "peer", "ica", "ca"}), false},
        {"the cross-certificate's key respelt", "holder", pki.list({"root", "respelt-key-cross", "peer", "ica", "ca"}),
         false},
        {"a cross-certificate by the intermediate's namesake first", "holder",
         pki.list({"root", "ica-namesake-cross", "ica-namesake", "ica", "ca"}), false},
        {"a cross-certificate by the intermediate's namesake after", "holder",
         pki.list({"root", "ica", "ca", "ica-namesake", "ica-namesake-cross"}), false},
    };
    for (const auto& [what, holder, caPubs, rolled] : cases) {
        SCOPED_TRACE(what);
        const Handle handle;
        ASSERT_EQ(LARK_CERT_AddTrustedCert(handle, In(pki.der("root"))), LARK_OK);
        ASSERT_EQ(LARK_CERT_SetCaPubs(handle, In(caPubs)), LARK_OK);
        ApiCall call(*handle, "LARK_CMP_CertUpdate");
        Exchange exchange(call, {kHost, 1});
        exchange.requireIssuerOf(pki.der(holder));
        EXPECT_TRUE(exchange.trusts(pki.der("ca")));
        EXPECT_TRUE(exchange.trusts(pki.der("respelt-key-ca"))) << "OLD's key by its values";
        EXPECT_EQ(exchange.trusts(pki.der("rolled")), rolled) << handle.error();
        EXPECT_EQ(exchange.trusts(pki.der("respelt-rolled")), rolled) << handle.error();
        for (const char* refused : {"namesake", "respelt-namesake", "ica-namesake-rolled", "peer", "ica"}) {
            EXPECT_FALSE(exchange.trusts(pki.der(refused))) << refused;
        }
    }
}

// The names that the exchange compares (the holder's and the CA's, of what is issued and recovered) identify someone:
// an empty one, which leaves the identity to subjectAltName, matches none, nor does a certificate that does not decode.
TEST(CmpRule, AnEmptyNameIsNoOnesName) {
    const OpenSsl openssl;
    const auto selfSigned = [&](const std::string& name, const char* subject) {
        openssl.run("req -x509 -newkey rsa:2048 -nodes -keyout " + name + ".key -subj " + subject + " -days 30 -out " +
                    name + ".pem 2>/dev/null");
        return openssl.bytes("x509 -in " + name + ".pem -outform DER");
    };
    const ByteString named = selfSigned("named", "/CN=Holder");
    const ByteString empty = selfSigned("empty", "/");
    const ByteString otherEmpty = selfSigned("other-empty", "/");
    const ByteView undecodable = ByteView(named).first(named.size() - 1);
    const struct {
        const char* what;
        ByteView first;
        NameOf firstName;
        ByteView second;
        bool isSame;
    } cases[] = {
        {"a name and itself", named, NameOf::Subject, named, true},
        {"two empty subjects", empty, NameOf::Subject, otherEmpty, false},
        {"an empty subject and its own empty issuer", empty, NameOf::Issuer, empty, false},
        {"a certificate that does not decode", undecodable, NameOf::Subject, undecodable, false},
    };
    for (const auto& [what, first, firstName, second, isSame] : cases) {
        EXPECT_EQ(sameName(first, firstName, second, NameOf::Subject), isSame) << what;
    }
}

/// Keys on SoftHSM, the holder giving the authority's certificate in caPubs, with no trusted root: a certificate read
/// from the token is the holder's word for nothing.
class TokenCmp : public Cmp {
protected:
    void SetUp() override {
        ASSERT_EQ(LARK_MEDIA_Load(handle, SoftHsm::kModule), LARK_OK);
        ASSERT_EQ(LARK_PKCS11_OpenSession(handle, SoftHsm::kPin), LARK_OK);
        giveCa();
    }

    int requestOnToken() {
        return LARK_PKCS11_CMP_CertRequest(handle, kHost, port, kRef, kCode, kIdn, nullptr, signId, kmId);
    }
    int renewOnToken(unsigned char newKeys) {
        return LARK_PKCS11_CMP_CertUpdate(handle, kHost, port, newKeys, kIdn, nullptr, signId, kmId);
    }
    int move(unsigned char newKeys, unsigned where, LarkBinStr* signingKey) {
        return LARK_PKCS11_CMP_CertUpdate2(handle, kHost, port, newKeys, where, kIdn, nullptr, signCert, signingKey,
                                           kmCert, kmKey, signId, kmId);
    }
    int revoke(unsigned reason) { return LARK_PKCS11_CMP_CertRevoke(handle, kHost, port, reason, signId, kmId); }

    size_t privateKeys() const { return count(hsm.tool("--list-objects --type privkey"), "Private Key Object"); }
    /// Of every kind: keys, certificates and data.
    size_t objects() const {
        const std::string list = hsm.tool("--list-objects");
        return count(list, "Object;") + count(list, "Data object");
    }
    static size_t count(const std::string& list, const char* label) {
        size_t found = 0;
        for (size_t at = 0; (at = list.find(label, at)) != std::string::npos; ++at) ++found;
        return found;
    }
    void expectTokenWorks() {
        EXPECT_EQ(privateKeys(), 2U);
        ASSERT_EQ(LARK_PKCS11_SignData(handle, signId, In("text"), result), LARK_OK) << handle.error();
        expectVerifies(result);
        EXPECT_EQ(LARK_PKCS11_ReadRandomForVID(handle, signId, result), LARK_OK);
        EXPECT_EQ(LARK_PKCS11_ReadCert(handle, kmId, result), LARK_OK);
    }

    /// pkcs11-tool's listing of the objects, each with its attributes, in an order of their own. The handle that a
    /// data object's heading shows is left out.
    std::vector<std::string> listing() const {
        std::vector<std::string> objects;
        std::istringstream lines(hsm.tool("--list-objects"));
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("Data object")) line = "Data object";
            if (objects.empty() || (!line.empty() && line[0] != ' ' && line[0] != '\t')) objects.emplace_back();
            objects.back() += line + '\n';
        }
        std::ranges::sort(objects);
        return objects;
    }
    /// Leaves in swapped.der the certificate `holder` signed by a stranger's key, its subject, key, issuer name and all
    /// else as they were, and in forged.der and forged.key the stranger's certificate under the authority's name and
    /// his key, with which the authority's "forged" signs.
    /// With `options` "nul", its issuer name has a NUL after each common name: a name that cannot be told from the
    /// authority's.
    void swapFor(ByteView holder, const std::string& options = "") const {
        openssl.put("holder.der", holder);
        runCommand("/usr/bin/python3 " + shellQuote(testsPath("LarkApi/cmp/swap.py")) +
                       " holder.der swapped.der forged.der forged.key " + options,
                   openssl.path());
    }
    /// What anyone may do with no PIN: put the certificate in `file` in place of the key ID's.
    void writeAsStranger(ByteView keyId, const std::string& file) const {
        const std::string id = toHex(keyId).c_str();
        hsm.stranger("--delete-object --type cert --id " + id);
        hsm.stranger("--write-object " + shellQuote(openssl.path() + '/' + file) + " --type cert --id " + id);
    }

    Out signId, kmId;
};

/// TokenCmp with a holder that gives nothing of the authority's until a test says so.
class TokenCmpUntold : public TokenCmp {
protected:
    void SetUp() override {
        ASSERT_EQ(LARK_MEDIA_Load(handle, SoftHsm::kModule), LARK_OK);
        ASSERT_EQ(LARK_PKCS11_OpenSession(handle, SoftHsm::kPin), LARK_OK);
    }
};

/// TokenCmp through a module that passes over the CKA_ID of every search template, as some do.
class TokenCmpIgnoringKeyIds : public TokenCmp {
protected:
    void SetUp() override {
        ASSERT_EQ(LARK_MEDIA_Load(handle, relay.path()), LARK_OK);
        ASSERT_EQ(LARK_PKCS11_OpenSession(handle, SoftHsm::kPin), LARK_OK);
        giveCa();
        relay.ignoredInSearches = {ck::CKA_ID};
    }
    // The handle outlives the relay, which must not outlive the module.
    void TearDown() override {
        EXPECT_EQ(LARK_MEDIA_Unload(handle), LARK_OK);
        TokenCmp::TearDown();
    }

    SoftHsmRelay relay;
};

// Each object that a search returns has to show the key ID asked for, so a new pair replaces nothing of another's.
TEST_F(TokenCmpIgnoringKeyIds, ANewPairReplacesNoOther) {
    ASSERT_EQ(requestOnToken(), LARK_OK) << handle.error() << journal();
    const ByteString firstSign = signId.copy();
    const ByteString firstKm = kmId.copy();
    const size_t first = objects();
    ASSERT_EQ(requestOnToken(), LARK_OK) << handle.error() << journal();
    EXPECT_EQ(objects(), 2 * first);
    for (const ByteView id : {firstSign.view(), firstKm.view(), signId.view(), kmId.view()}) {
        EXPECT_EQ(LARK_PKCS11_ReadCert(handle, In(id), result), LARK_OK) << handle.error();
    }
    EXPECT_EQ(LARK_PKCS11_ReadRandomForVID(handle, In(firstSign), result), LARK_OK) << handle.error();
    EXPECT_EQ(privateKeys(), 4U);
    ASSERT_EQ(LARK_PKCS11_SignData(handle, signId, In("text"), result), LARK_OK) << handle.error();
    expectVerifies(result);
}

TEST_F(TokenCmp, KeysLiveAndDieOnTheToken) {
    ASSERT_EQ(requestOnToken(), LARK_OK) << handle.error() << journal();
    expectTokenWorks();
    for (const unsigned char newKeys : {0, 1}) {
        const ByteString before = signId.copy();
        ASSERT_EQ(renewOnToken(newKeys), LARK_OK) << handle.error() << journal();
        EXPECT_EQ(signId != before, newKeys == 1);
        expectTokenWorks();
    }
    EXPECT_EQ(journal(), "confirmed;confirmed;confirmed;");

    EXPECT_EQ(revoke(LARK_REVOKED_ON_HOLD), LARK_OK) << handle.error();
    openssl.put("trick", "rr refuse");  // the second certificate only
    EXPECT_EQ(revoke(LARK_REVOKED_SUPERSEDED), LARK_ERR_CMP_REJECTED);
    expectTokenWorks();
    const size_t inForce = objects();
    for (const auto& [trick, status] : kAgainstRevocations) {
        openssl.put("trick", trick);
        EXPECT_EQ(revoke(LARK_REVOKED_SUPERSEDED), status) << trick << handle.error();
        EXPECT_EQ(objects(), inForce) << trick;
    }
    expectTokenWorks();
    openssl.put("trick", "");
    EXPECT_EQ(revoke(LARK_REVOKED_SUPERSEDED), LARK_OK);
    EXPECT_EQ(privateKeys(), 0U);
}

TEST_F(TokenCmp, NoFailureLosesAKeyOrLeavesOne) {
    ASSERT_EQ(request(), LARK_OK) << handle.error() << journal();
    ASSERT_EQ(requestOnToken(), LARK_OK) << handle.error() << journal();
    const size_t inForce = objects();
    const ByteString before = outputs();
    for (const auto& [trick, status] : kAgainstRequests) {
        openssl.put("trick", trick);
        EXPECT_EQ(requestOnToken(), status) << trick << handle.error();
    }
    for (const auto& [trick, status] : kAgainstRenewals) {
        openssl.put("trick", trick);
        for (const unsigned char newKeys : {0, 1}) {
            EXPECT_EQ(renewOnToken(newKeys), status) << trick << ' ' << int{newKeys} << handle.error();
            EXPECT_EQ(move(newKeys, LARK_CMP_INTO_TOKEN, signKey), status) << trick << " moving in" << handle.error();
            EXPECT_EQ(objects(), inForce) << trick;
        }
    }
    EXPECT_EQ(outputs(), before);
    openssl.put("trick", "");
    EXPECT_EQ(move(1, LARK_CMP_OUT_OF_TOKEN, nullptr), LARK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(move(0, 0, signKey), LARK_ERR_BAD_ARGUMENT);
    openssl.put("settings", kCaMakesKmKey);
    EXPECT_EQ(requestOnToken(), LARK_ERR_CMP_MAKE_IR);
    EXPECT_EQ(renewOnToken(1), LARK_ERR_CMP_MAKE_KUR);
    expectTokenWorks();
}

TEST_F(TokenCmpUntold, OnlyATrustedAuthorityRenewsTheTokensPairs) {
    ASSERT_EQ(requestOnToken(), LARK_OK) << handle.error() << journal();
    const size_t inForce = objects();
    for (const char* trick : {"any impostor", "genm strip", "kur impostor", "any rollover"}) {
        openssl.put("trick", trick);
        for (const unsigned char newKeys : {0, 1}) {
            EXPECT_EQ(renewOnToken(newKeys), kUntrusted) << trick << handle.error();
            EXPECT_EQ(objects(), inForce) << trick;
        }
    }
    expectTokenWorks();
    EXPECT_EQ(journal(), "confirmed;");

    // The rolled-over certificate given too: what it certifies in the first renewal is renewed by the second.
    trustRoot({openssl.get("rolled.der")});
    for (const unsigned char newKeys : {0, 1}) {
        ASSERT_EQ(renewOnToken(newKeys), LARK_OK) << handle.error() << journal();
        expectTokenWorks();
    }
    EXPECT_EQ(journal(), "confirmed;confirmed;");
}

// Neither a namesake nor an rp that answers the two certificates with one status deletes a pair.
TEST_F(TokenCmp, ANamesakeOrAShortAnswerDeletesNothing) {
    ASSERT_EQ(requestOnToken(), LARK_OK) << handle.error() << journal();
    const size_t inForce = objects();
    const ByteString before = ByteString::concat({signId, kmId});
    for (const bool throughAddresses : {false, true}) {
        SCOPED_TRACE(throughAddresses ? "through addresses" : "through caPubs");
        if (throughAddresses) {
            trustRootAlone();
        } else {
            trustRoot({openssl.get("peer.der")});
        }
        for (const auto& [trick, status] : kAgainstTrustingHolders) {
            openssl.put("trick", trick);
            for (const unsigned char newKeys : {0, 1}) {
                EXPECT_EQ(renewOnToken(newKeys), status) << trick << handle.error();
                EXPECT_EQ(objects(), inForce) << trick;
            }
        }
        for (const char* trick : {"rr namesake", "rr one-status", "rr extra-status", "rr error-message"}) {
            openssl.put("trick", trick);
            EXPECT_NE(revoke(LARK_REVOKED_SUPERSEDED), LARK_OK) << trick;
            EXPECT_EQ(objects(), inForce) << trick;
        }
    }
    EXPECT_EQ(ByteString::concat({signId, kmId}), before);
    expectTokenWorks();
    // Through the addresses alone nothing is sent: the token's certificate has no authority of the caller's word.
    std::string revokedByTheAuthority = "confirmed;";
    for (int each = 0; each < 3 * 2; ++each) revokedByTheAuthority += "revoked 0308;";
    EXPECT_EQ(journal(), revokedByTheAuthority) << "the authority revokes, though it is not believed";

    // Its newWithOld certificate serves where the holder's caPubs give the path of the old one, and renews what it
    // certified once the holder gives it too.
    trustRoot({openssl.get("newwithold.der")});
    openssl.put("trick", "any newwithold");
    for (const unsigned char newKeys : {0, 1}) {
        ASSERT_EQ(renewOnToken(newKeys), LARK_OK) << handle.error() << journal();
        expectTokenWorks();
    }
    EXPECT_EQ(revoke(LARK_REVOKED_SUPERSEDED), LARK_OK) << handle.error();
    EXPECT_EQ(privateKeys(), 0U);
}

// The same signers on the token: a refusal deletes and writes nothing. With no evidence of the caller's, or a path
// only through the addresses of the certificates, the token's certificate names no authority, and nothing is sent.
TEST_F(TokenCmpUntold, OnlyTheHoldersOwnPathNamesTheAuthority) {
    for (const Evidence evidence : kEvidence) {
        know(evidence);
        for (const AnswerSigner& signer : kAnswerSigners) {
            SCOPED_TRACE(std::string(signer.trick) + " with " + nameOf(evidence));
            // Pairs that the authority's own key certified, whatever key certified those of the step before: what
            // another key certified has no path that the holder knows.
            const auto freshPairs = [&] {
                for (const Out* id : {&signId, &kmId}) {
                    if (!id->empty()) {
                        ASSERT_EQ(LARK_PKCS11_DeleteCertAndPriKey(handle, In(id->view())), LARK_OK) << handle.error();
                    }
                }
                openssl.put("trick", "");
                ASSERT_EQ(requestOnToken(), LARK_OK) << handle.error() << journal();
                journal();
                openssl.put("trick", signer.trick);
            };
            freshPairs();
            const bool isTold = evidence != Evidence::None && evidence != Evidence::Addresses;
            const int renewal = isTold ? expectedOf(signer, evidence, {"genm", "kur"}) : kUntrusted;
            for (const unsigned char newKeys : {0, 1}) {
                if (renewal == LARK_OK && newKeys == 1) freshPairs();
                const size_t inForce = objects();
                const ByteString ids = ByteString::concat({signId, kmId});
                EXPECT_EQ(renewOnToken(newKeys), renewal) << int{newKeys} << handle.error();
                EXPECT_EQ(journal(), renewal == LARK_OK ? kConfirmed : "") << int{newKeys};
                if (renewal != LARK_OK) {
                    EXPECT_EQ(objects(), inForce) << int{newKeys};
                    EXPECT_EQ(ByteString::concat({signId, kmId}), ids) << int{newKeys};
                }
            }
            // A grant of a hold deletes nothing, so the pairs stay for the next row.
            if (renewal == LARK_OK) freshPairs();
            const int revocation = isTold ? expectedOf(signer, evidence, {"rr"}) : kUntrusted;
            const size_t inForce = objects();
            EXPECT_EQ(revoke(revocation == LARK_OK ? LARK_REVOKED_ON_HOLD : LARK_REVOKED_SUPERSEDED), revocation)
                << handle.error();
            EXPECT_EQ(journal().find("revoked") != std::string::npos, isTold);
            EXPECT_EQ(objects(), inForce);
            expectTokenWorks();
        }
    }
}

// A key under which the authority's signature on the token's certificate verifies deletes and writes nothing.
TEST_F(TokenCmp, AForgedKeyDeletesNothing) {
    ASSERT_EQ(requestOnToken(), LARK_OK) << handle.error() << journal();
    journal();
    ASSERT_EQ(LARK_PKCS11_ReadCert(handle, signId, result), LARK_OK) << handle.error();
    forgeKeyFor(result);
    const size_t inForce = objects();
    const ByteString ids = ByteString::concat({signId, kmId});
    openssl.put("trick", "any forged");
    for (const unsigned char newKeys : {0, 1}) {
        EXPECT_EQ(renewOnToken(newKeys), kUntrusted) << int{newKeys} << handle.error();
    }
    EXPECT_EQ(revoke(LARK_REVOKED_SUPERSEDED), kUntrusted) << handle.error();
    EXPECT_EQ(journal(), "revoked 0308;revoked 0308;") << "and nothing confirmed";
    openssl.put("trick", "");
    const std::string forgedAt = issuers.url("/forged.der");
    EXPECT_EQ(LARK_PKCS11_CMP_CertUpdate(handle, kHost, port, 1, kIdn, forgedAt.c_str(), signId, kmId),
              LARK_ERR_CMP_UNTRUSTED_IDENTITY_CERT)
        << handle.error();
    EXPECT_EQ(journal(), "");
    EXPECT_EQ(objects(), inForce);
    EXPECT_EQ(ByteString::concat({signId, kmId}), ids);
    expectTokenWorks();
}

// Anyone may write a token's public objects with no PIN: a certificate of the key ID's own key and subject, under the
// authority's name but signed by a key of the writer's, is what the token's reader then finds. It speaks for no
// authority, whether the holder gives the authority's certificate or nothing: whichever pair's certificate is swapped,
// each call is refused before anything is sent, as a port where nobody listens shows, the token lists what it listed,
// and neither the identity data nor a revocation reaches the man in the middle who signs with the writer's key. Given
// by the caller in software, such a certificate gets no further, while the caller gives the authority's. The holder's
// own certificates renew and revoke as before.
TEST_F(TokenCmp, ACertificateThatAnyoneMayWriteNamesNoAuthority) {
    ASSERT_EQ(request(), LARK_OK) << handle.error() << journal();
    ASSERT_EQ(requestOnToken(), LARK_OK) << handle.error() << journal();
    journal();
    opened();
    const unsigned nobody = static_cast<unsigned>(unusedPort());
    Out outCert, outKey, outKmCert, outKmKey;
    const std::pair<const char*, std::function<int(unsigned)>> calls[] = {
        {"CertUpdate 0",
         [&](unsigned at) { return LARK_PKCS11_CMP_CertUpdate(handle, kHost, at, 0, kIdn, nullptr, signId, kmId); }},
        {"CertUpdate 1",
         [&](unsigned at) { return LARK_PKCS11_CMP_CertUpdate(handle, kHost, at, 1, kIdn, nullptr, signId, kmId); }},
        {"CertUpdate2 out of the token",
         [&](unsigned at) {
             return LARK_PKCS11_CMP_CertUpdate2(handle, kHost, at, 1, LARK_CMP_OUT_OF_TOKEN, kIdn, nullptr, outCert,
                                                outKey, outKmCert, outKmKey, signId, kmId);
         }},
        {"CertRevoke",
         [&](unsigned at) {
             return LARK_PKCS11_CMP_CertRevoke(handle, kHost, at, LARK_REVOKED_SUPERSEDED, signId, kmId);
         }},
    };
    const ByteString genuine[] = {signId.copy(), kmId.copy()};
    for (const ByteString& keyId : genuine) {
        ASSERT_EQ(LARK_PKCS11_ReadCert(handle, In(keyId), result), LARK_OK) << handle.error();
        const ByteString holder = result.copy();
        openssl.put("genuine.der", holder);
        swapFor(holder);
        writeAsStranger(keyId, "swapped.der");
        ASSERT_EQ(LARK_PKCS11_ReadCert(handle, In(keyId), result), LARK_OK) << handle.error();
        ASSERT_EQ(result, openssl.get("swapped.der")) << "the token's reader takes it";
        const std::vector<std::string> before = listing();
        openssl.put("trick", "any forged");
        for (const bool givesCa : {true, false}) {
            ASSERT_EQ(givesCa ? LARK_CERT_SetCaPubs(handle, In(tlv(0x30, {TestPki::ca().certificate})))
                              : LARK_CERT_FreeCaPubs(handle),
                      LARK_OK);
            for (const auto& [name, call] : calls) {
                SCOPED_TRACE(std::string(name) + (keyId == genuine[0] ? ", signing" : ", KM") +
                             (givesCa ? " certificate swapped, the CA given" : " certificate swapped, nothing given"));
                EXPECT_EQ(call(static_cast<unsigned>(port)), kUntrusted) << handle.error();
                EXPECT_THAT(handle.error(), HasSubstr("CA의 인증서를 LARK_CERT_SetCaPubs로 지정"));
                EXPECT_EQ(call(nobody), kUntrusted) << handle.error();
                EXPECT_EQ(listing(), before);
                EXPECT_EQ(ByteString::concat({signId, kmId}), ByteString::concat({genuine[0], genuine[1]}));
            }
        }
        EXPECT_EQ(journal(), "");
        EXPECT_EQ(opened(), "");
        writeAsStranger(keyId, "genuine.der");
    }
    EXPECT_EQ(ByteString::concat({outCert, outKey, outKmCert, outKmKey}), ByteString());

    // The software road: the caller's own signing certificate, swapped, with the authority's certificate given; also
    // under an issuer name that cannot be told from the authority's, which counts as the authority's name.
    giveCa();
    const ByteString softwareBefore = outputs();
    for (const auto& [newKeys, options] :
         {std::pair<unsigned char, const char*>{0, ""}, {1, ""}, {0, "nul"}, {1, "nul"}}) {
        SCOPED_TRACE(std::string("software, KeyUpdate ") + std::to_string(newKeys) + ' ' + options);
        swapFor(signCert.view(), options);
        const ByteString swapped = openssl.get("swapped.der");
        Out cert, key, km, kmPrivate, pubs;
        ASSERT_EQ(LARK_BINSTR_SetData(swapped.data(), static_cast<int>(swapped.size()), cert), LARK_OK);
        ASSERT_EQ(LARK_BINSTR_SetData(signKey.data(), static_cast<int>(signKey.size()), key), LARK_OK);
        EXPECT_EQ(LARK_CMP_CertUpdate(handle, kHost, nobody, newKeys, kIdn, nullptr, cert, key, nullptr, nullptr, pubs),
                  kUntrusted)
            << int{newKeys} << handle.error();
        EXPECT_THAT(handle.error(), HasSubstr("주어진 CA 인증서 중 어느 것도"));
        EXPECT_EQ(LARK_PKCS11_CMP_CertUpdate2(handle, kHost, nobody, newKeys, LARK_CMP_INTO_TOKEN, kIdn, nullptr, cert,
                                              key, nullptr, nullptr, km, kmPrivate),
                  kUntrusted)
            << int{newKeys} << handle.error();
        EXPECT_EQ(LARK_CMP_CertRevoke(handle, kHost, nobody, LARK_REVOKED_SUPERSEDED, cert, key, nullptr, nullptr),
                  kUntrusted)
            << handle.error();
    }
    EXPECT_EQ(outputs(), softwareBefore);

    openssl.put("trick", "");
    for (const unsigned char newKeys : {0, 1}) {
        ASSERT_EQ(renewOnToken(newKeys), LARK_OK) << handle.error() << journal();
        expectTokenWorks();
    }
    EXPECT_EQ(journal(), "confirmed;confirmed;");
    EXPECT_EQ(revoke(LARK_REVOKED_SUPERSEDED), LARK_OK) << handle.error();
    EXPECT_EQ(privateKeys(), 0U);
}

// Nor does a path through what others may write: another CA under the trusted root certifies the writer's key under
// the authority's name, and the addresses of the certificates lead from both of the token's certificates, swapped for
// ones that the writer's key signs, through that namesake and the peer to the root. The root alone, or the root with
// the authority's certificate, is then no word of the caller's for the namesake's key: nothing is sent, and the token
// lists what it listed. The holder's own certificates still renew where the caller gave the authority's certificate.
TEST_F(TokenCmp, APathThroughANamesakeOfTheWritersNamesNoAuthority) {
    ASSERT_EQ(requestOnToken(), LARK_OK) << handle.error() << journal();
    journal();
    opened();
    const ByteString genuine[] = {signId.copy(), kmId.copy()};
    for (size_t each = 0; each < 2; ++each) {
        ASSERT_EQ(LARK_PKCS11_ReadCert(handle, In(genuine[each]), result), LARK_OK) << handle.error();
        openssl.put("genuine" + std::to_string(each) + ".der", result.view());
    }
    runCommand("/usr/bin/python3 " + shellQuote(testsPath("LarkApi/cmp/swap.py")) +
                   " genuine0.der,genuine1.der swapped0.der,swapped1.der forged.der forged.key root " +
                   shellQuote(issuers.url("/")),
               openssl.path());
    for (size_t each = 0; each < 2; ++each) writeAsStranger(genuine[each], "swapped" + std::to_string(each) + ".der");
    const std::vector<std::string> before = listing();
    openssl.put("trick", "any forged");
    Out cert, key, km, kmPrivate;
    for (const bool givesCa : {false, true}) {
        if (givesCa) {
            trustRoot();
        } else {
            trustRootAlone();
        }
        SCOPED_TRACE(givesCa ? "the root and the authority's certificate given" : "the root given");
        // Where the caller gave the authority's certificate, the handle finds no path; else the namesake's.
        ASSERT_EQ(LARK_CERT_SetVerifyEnv1(handle, LARK_RANGE_FULL, 0, 0, nullptr), LARK_OK);
        EXPECT_EQ(verifyLeft("swapped0.der"), givesCa ? LARK_ERR_PATH_BUILD : LARK_ERR_PATH_POLICY) << handle.error();
        for (const unsigned char newKeys : {0, 1}) {
            EXPECT_EQ(renewOnToken(newKeys), kUntrusted) << int{newKeys} << handle.error();
        }
        EXPECT_EQ(LARK_PKCS11_CMP_CertUpdate2(handle, kHost, port, 1, LARK_CMP_OUT_OF_TOKEN, kIdn, nullptr, cert, key,
                                              km, kmPrivate, signId, kmId),
                  kUntrusted)
            << handle.error();
        EXPECT_EQ(revoke(LARK_REVOKED_SUPERSEDED), kUntrusted) << handle.error();
        EXPECT_EQ(journal(), "");
        EXPECT_EQ(opened(), "");
        EXPECT_EQ(listing(), before);
        EXPECT_EQ(ByteString::concat({signId, kmId}), ByteString::concat({genuine[0], genuine[1]}));
    }
    EXPECT_EQ(ByteString::concat({cert, key, km, kmPrivate}), ByteString());
    for (size_t each = 0; each < 2; ++each) writeAsStranger(genuine[each], "genuine" + std::to_string(each) + ".der");
    openssl.put("trick", "");
    giveCa();
    ASSERT_EQ(renewOnToken(1), LARK_OK) << handle.error() << journal();
    expectTokenWorks();
}

// One key ID for both pairs would have the KM certificate take the place of the signing certificate: refused as the
// caller's mistake before anything is sent, as is one output string given for two, and a signing and a KM pair of one
// key in software. A KM certificate that the authority issues for the signing key is refused before the confirmation.
TEST_F(TokenCmp, OneKeyIdIsOneKey) {
    ASSERT_EQ(request(), LARK_OK) << handle.error() << journal();
    ASSERT_EQ(requestOnToken(), LARK_OK) << handle.error() << journal();
    journal();
    const std::vector<std::string> before = listing();
    const ByteString softwareBefore = outputs();
    const unsigned nobody = static_cast<unsigned>(unusedPort());
    Out same, cert, key;
    ASSERT_EQ(LARK_BINSTR_SetData(signId.data(), static_cast<int>(signId.size()), same), LARK_OK);
    for (const unsigned at : {static_cast<unsigned>(port), nobody}) {
        for (const unsigned char newKeys : {0, 1}) {
            EXPECT_EQ(LARK_PKCS11_CMP_CertUpdate(handle, kHost, at, newKeys, kIdn, nullptr, signId, same),
                      LARK_ERR_BAD_ARGUMENT)
                << handle.error();
            EXPECT_EQ(LARK_PKCS11_CMP_CertUpdate(handle, kHost, at, newKeys, kIdn, nullptr, signId, signId),
                      LARK_ERR_BAD_ARGUMENT);
            EXPECT_EQ(LARK_CMP_CertUpdate(handle, kHost, at, newKeys, kIdn, nullptr, signCert, signKey, signCert,
                                          signKey, caPubs),
                      LARK_ERR_BAD_ARGUMENT);
            // The signing pair given as the KM pair too, in strings of their own.
            Out km, kmPrivate;
            ASSERT_EQ(LARK_BINSTR_SetData(signCert.data(), static_cast<int>(signCert.size()), km), LARK_OK);
            ASSERT_EQ(LARK_BINSTR_SetData(signKey.data(), static_cast<int>(signKey.size()), kmPrivate), LARK_OK);
            EXPECT_EQ(LARK_CMP_CertUpdate(handle, kHost, at, newKeys, kIdn, nullptr, signCert, signKey, km, kmPrivate,
                                          caPubs),
                      LARK_ERR_BAD_ARGUMENT);
        }
        EXPECT_EQ(LARK_PKCS11_CMP_CertUpdate2(handle, kHost, at, 1, LARK_CMP_OUT_OF_TOKEN, kIdn, nullptr, cert, key,
                                              cert, key, signId, kmId),
                  LARK_ERR_BAD_ARGUMENT);
        EXPECT_EQ(LARK_PKCS11_CMP_CertUpdate2(handle, kHost, at, 1, LARK_CMP_OUT_OF_TOKEN, kIdn, nullptr, cert, key,
                                              nullptr, nullptr, signId, same),
                  LARK_ERR_BAD_ARGUMENT);
        EXPECT_EQ(LARK_PKCS11_CMP_CertRevoke(handle, kHost, at, LARK_REVOKED_SUPERSEDED, signId, same),
                  LARK_ERR_BAD_ARGUMENT);
    }
    EXPECT_EQ(journal(), "");
    EXPECT_EQ(listing(), before);
    EXPECT_EQ(outputs(), softwareBefore);
    EXPECT_EQ(ByteString::concat({cert, key}), ByteString());

    openssl.put("trick", "any km-signing-key");
    for (const unsigned char newKeys : {0, 1}) {
        EXPECT_EQ(renewOnToken(newKeys), LARK_ERR_CMP_BAD_KUP) << int{newKeys} << handle.error();
        EXPECT_EQ(renew(newKeys), LARK_ERR_CMP_BAD_KUP) << int{newKeys} << handle.error();
    }
    EXPECT_EQ(requestOnToken(), LARK_ERR_CMP_BAD_IP) << handle.error();
    EXPECT_EQ(journal(), "");
    EXPECT_EQ(listing(), before);
    EXPECT_EQ(outputs(), softwareBefore);
    openssl.put("trick", "");
    ASSERT_EQ(renewOnToken(1), LARK_OK) << handle.error() << journal();
    expectTokenWorks();
}

// Whatever the genp asks for, each output that its answer needs is there before the request leaves: a renewal on
// either road, with each output missing in turn, either stores everything with the authority's confirmation, or is
// refused with nothing confirmed and nothing changed.
TEST_F(TokenCmp, NothingIsFoundMissingAfterTheConfirmation) {
    ASSERT_EQ(request(), LARK_OK) << handle.error() << journal();
    ASSERT_EQ(requestOnToken(), LARK_OK) << handle.error() << journal();
    journal();
    const std::string further = "other_cnt=1$other1_gen_cert=mail$other1_alg_name=RSA$other1_alg_info=1024$";
    const std::string signOnly = "gen_cert=sign$alg_name=RSA$alg_info=1024$";
    size_t granted = 0;
    for (const std::string& settings : {std::string(kBoth), signOnly, kBoth + further}) {
        openssl.put("settings", settings);
        for (const unsigned char newKeys : {0, 1}) {
            for (size_t missing = 0; missing <= 4; ++missing) {
                SCOPED_TRACE(settings + " with KeyUpdate " + std::to_string(newKeys) + ", output " +
                             std::to_string(missing) + " missing");
                const auto expectAllOrNothing = [&](int status, const ByteString& before, const ByteString& after,
                                                    const std::vector<std::string>& listed) {
                    const std::string confirmed = journal();
                    EXPECT_EQ(confirmed, status == LARK_OK ? kConfirmed : "") << status << handle.error();
                    if (status != LARK_OK) {
                        EXPECT_EQ(after, before);
                        EXPECT_EQ(listing(), listed);
                    }
                    granted += status == LARK_OK;
                };
                // In software: the pairs, in and out.
                {
                    LarkBinStr* strings[] = {signCert, signKey, kmCert, kmKey};
                    if (missing < 4) strings[missing] = nullptr;
                    const ByteString before = outputs();
                    const std::vector<std::string> listed = listing();
                    const int status = LARK_CMP_CertUpdate(handle, kHost, port, newKeys, kIdn, nullptr, strings[0],
                                                           strings[1], strings[2], strings[3], caPubs);
                    expectAllOrNothing(status, before, outputs(), listed);
                    if (status == LARK_OK) {
                        expectPair(signCert, signKey);
                        if (!kmCert.empty()) expectPair(kmCert, kmKey);
                    }
                }
                // Out of the token: the pairs out, the key IDs in.
                if (newKeys == 1) {
                    Out cert, key, km, kmPrivate;
                    LarkBinStr* strings[] = {cert, key, km, kmPrivate};
                    if (missing < 4) strings[missing] = nullptr;
                    const std::vector<std::string> listed = listing();
                    const int status =
                        LARK_PKCS11_CMP_CertUpdate2(handle, kHost, port, 1, LARK_CMP_OUT_OF_TOKEN, kIdn, nullptr,
                                                    strings[0], strings[1], strings[2], strings[3], signId, kmId);
                    expectAllOrNothing(status, ByteString(), ByteString::concat({cert, key, km, kmPrivate}), listed);
                    if (status == LARK_OK) {
                        expectPair(cert, key);
                        if (!km.empty()) expectPair(km, kmPrivate);
                        // The token's pairs went out: new ones for the next row.
                        openssl.put("settings", kBoth);
                        ASSERT_EQ(requestOnToken(), LARK_OK) << handle.error() << journal();
                        journal();
                        openssl.put("settings", settings);
                    }
                }
                // On the token, and into it: the key IDs.
                if (missing == 0 || missing == 2 || missing == 4) {
                    const ByteString ids = ByteString::concat({signId, kmId});
                    const std::vector<std::string> listed = listing();
                    LarkBinStr* sign = missing == 0 ? nullptr : static_cast<LarkBinStr*>(signId);
                    LarkBinStr* km = missing == 2 ? nullptr : static_cast<LarkBinStr*>(kmId);
                    int status = LARK_PKCS11_CMP_CertUpdate(handle, kHost, port, newKeys, kIdn, nullptr, sign, km);
                    expectAllOrNothing(status, ids, ByteString::concat({signId, kmId}), listed);
                    if (status == LARK_OK) {
                        ASSERT_EQ(LARK_PKCS11_SignData(handle, signId, In("text"), result), LARK_OK) << handle.error();
                        expectVerifies(result);
                    }
                    Out newSign, newKm;
                    LarkBinStr* strings[] = {newSign, newKm};
                    if (missing < 4) strings[missing / 2] = nullptr;
                    const std::vector<std::string> listedBefore = listing();
                    status =
                        LARK_PKCS11_CMP_CertUpdate2(handle, kHost, port, newKeys, LARK_CMP_INTO_TOKEN, kIdn, nullptr,
                                                    signCert, signKey, kmCert, kmKey, strings[0], strings[1]);
                    expectAllOrNothing(status, ByteString(), ByteString::concat({newSign, newKm}), listedBefore);
                    if (status == LARK_OK) {
                        EXPECT_EQ(LARK_PKCS11_ReadCert(handle, newSign, result), LARK_OK) << handle.error();
                    }
                }
            }
        }
    }
    EXPECT_GT(granted, 0U);
}

TEST_F(TokenCmp, EachCertificateStandsOnItsOwnStatus) {
    ASSERT_EQ(requestOnToken(), LARK_OK) << handle.error() << journal();
    journal();
    const size_t inForce = objects();
    const ByteString ids = ByteString::concat({signId, kmId});
    for (const char* status : kKmStatuses) {
        for (const char* name : {"ir", "kur"}) {
            openssl.put("trick", std::string(name) + ' ' + status);
            for (const unsigned char newKeys : {0, 1}) {
                EXPECT_EQ(*name == 'i' ? requestOnToken() : renewOnToken(newKeys), LARK_ERR_CMP_REJECTED)
                    << name << ' ' << status << handle.error();
                EXPECT_EQ(objects(), inForce) << name << ' ' << status;
            }
        }
    }
    EXPECT_EQ(ByteString::concat({signId, kmId}), ids);
    EXPECT_EQ(journal(), "") << "none was confirmed";
    expectTokenWorks();
}

TEST_F(TokenCmp, TheTokenKeepsTheRandomThatTheAuthorityWasSent) {
    openssl.putIdentity("vid", TestPki::bob());
    const std::string file = handle.workDir.put("vid.der", TestPki::bob().certificate);
    ASSERT_EQ(LARK_PKCS11_CMP_CertRequest(handle, kHost, port, kRef, kCode, kIdn, file.c_str(), signId, kmId), LARK_OK)
        << handle.error() << journal();
    ASSERT_EQ(LARK_PKCS11_ReadRandomForVID(handle, signId, result), LARK_OK) << handle.error();
    EXPECT_EQ(opened(), identityWith(result));
    ASSERT_EQ(LARK_PKCS11_CMP_CertUpdate(handle, kHost, port, 1, kIdn, file.c_str(), signId, kmId), LARK_OK)
        << handle.error() << journal();
    ASSERT_EQ(LARK_PKCS11_ReadRandomForVID(handle, signId, result), LARK_OK) << handle.error();
    EXPECT_EQ(opened(), identityWith(result));
    expectTokenWorks();
}

TEST_F(TokenCmp, APairThatIsNotRenewedStaysInForce) {
    ASSERT_EQ(requestOnToken(), LARK_OK) << handle.error() << journal();
    const ByteString inForce = kmId.copy();
    openssl.put("trick", "kur sign-only");
    ASSERT_EQ(renewOnToken(1), LARK_OK) << handle.error() << journal();
    EXPECT_TRUE(kmId.empty());
    EXPECT_EQ(LARK_PKCS11_ReadCert(handle, In(inForce), result), LARK_OK);
    EXPECT_EQ(privateKeys(), 2U);
}

TEST_F(TokenCmp, RenewalMovesKeysInAndOut) {
    ASSERT_EQ(request(), LARK_OK) << handle.error() << journal();
    for (const unsigned char newKeys : {0, 1}) {
        ASSERT_EQ(move(newKeys, LARK_CMP_INTO_TOKEN, signKey), LARK_OK) << handle.error() << journal();
        expectTokenWorks();
        ASSERT_EQ(move(1, LARK_CMP_OUT_OF_TOKEN, signKey), LARK_OK) << handle.error() << journal();
        expectPair(signCert, signKey);
        expectPair(kmCert, kmKey);
        EXPECT_EQ(privateKeys(), 0U);
    }
}

/// TokenCmp through a module whose token may be full.
class TokenCmpFilling : public TokenCmp {
protected:
    void SetUp() override {
        ASSERT_EQ(LARK_MEDIA_Load(handle, relay.path()), LARK_OK);
        ASSERT_EQ(LARK_PKCS11_OpenSession(handle, SoftHsm::kPin), LARK_OK);
        giveCa();
    }
    void TearDown() override {
        EXPECT_EQ(LARK_MEDIA_Unload(handle), LARK_OK);
        TokenCmp::TearDown();
    }

    bool lists(const char* label, ByteView keyId) const {
        const std::string wanted = std::string(label) + '=' + toHex(keyId).c_str();
        return std::ranges::any_of(
            listing(), [&](const std::string& object) { return object.find(wanted + '\n') != std::string::npos; });
    }

    SoftHsmRelay relay;
};

// A certificate that does not allow what its key was asked for is refused before the confirmation. A token that is
// full at any one write fails the call with the token as it was: before the confirmation, or after it, with the serial
// numbers of what the CA issued, where a certificate in force was to be replaced.
TEST_F(TokenCmpFilling, AFailedWriteLeavesTheTokenAsItWas) {
    ASSERT_EQ(request(), LARK_OK) << handle.error() << journal();
    const ByteString software = ByteString::concat({signCert, signKey, kmCert, kmKey});
    const struct {
        const char* name;
        const char* request;
        std::function<int()> run;
    } operations[] = {
        {"enrolment", "ir", [&] { return requestOnToken(); }},
        {"renewal with new keys", "kur", [&] { return renewOnToken(1); }},
        {"renewal of the certificates", "kur", [&] { return renewOnToken(0); }},
        {"moving new keys in", "kur", [&] { return move(1, LARK_CMP_INTO_TOKEN, signKey); }},
        {"moving the keys in", "kur", [&] { return move(0, LARK_CMP_INTO_TOKEN, signKey); }},
    };
    const char* const misdeeds[] = {"sign-usage-keyEncipherment", "sign-usage-dataEncipherment",
                                    "km-usage-dataEncipherment", "km-usage-digitalSignature",
                                    "sign-usage-keyEncipherment km-usage-digitalSignature"};
    journal();
    for (const auto& [name, request, run] : operations) {
        SCOPED_TRACE(name);
        const int badAnswer = std::string_view(request) == "ir" ? LARK_ERR_CMP_BAD_IP : LARK_ERR_CMP_BAD_KUP;
        for (const char* misdeed : misdeeds) {
            openssl.put("trick", std::string(request) + ' ' + misdeed);
            const std::vector<std::string> before = listing();
            EXPECT_EQ(run(), badAnswer) << misdeed << handle.error();
            EXPECT_EQ(listing(), before) << misdeed;
            EXPECT_EQ(journal(), "") << misdeed;
        }
        openssl.put("trick", "");
        // A full token is found so before the confirmation; a write that fails of the token's accord may fail after.
        size_t afterConfirmation = 0;
        for (const bool isFull : {true, false}) {
            for (size_t creation = 0;; ++creation) {
                ASSERT_LT(creation, 20U) << handle.error();
                const std::vector<std::string> before = listing();
                const ByteString ids = ByteString::concat({signId, kmId});
                isFull ? relay.fillAt(creation) : relay.refuseAt(creation);
                const int status = run();
                relay.fillAt(std::nullopt);
                relay.refuseAt(std::nullopt);
                if (status == LARK_OK) break;
                SCOPED_TRACE(testing::Message() << (isFull ? "full at " : "refused at ") << creation);
                EXPECT_EQ(listing(), before) << handle.error();
                EXPECT_EQ(ByteString::concat({signId, kmId}), ids);
                if (journal() == kConfirmed) {
                    EXPECT_FALSE(isFull);
                    ++afterConfirmation;
                    EXPECT_EQ(status, LARK_ERR_CMP_ISSUED_NOT_STORED);
                    EXPECT_THAT(handle.error(), testing::ContainsRegex(
                                                    "CA issued sign certificate [0-9a-f]+, km certificate [0-9a-f]+, "
                                                    "but the token could not keep it: fnc=C_CreateObject"));
                } else {
                    EXPECT_NE(status, LARK_ERR_CMP_ISSUED_NOT_STORED);
                }
            }
            EXPECT_EQ(journal(), kConfirmed);
            // The same keys move in once.
            if (isFull && std::string_view(name) == "moving the keys in") {
                ASSERT_EQ(LARK_PKCS11_DeleteCertAndPriKey(handle, signId), LARK_OK);
                ASSERT_EQ(LARK_PKCS11_DeleteCertAndPriKey(handle, kmId), LARK_OK);
            }
        }
        // Only a certificate in force waits for the confirmation: the sign certificate, its random, the KM certificate.
        EXPECT_EQ(afterConfirmation, std::string_view(name) == "renewal of the certificates" ? 3U : 0U);
        EXPECT_TRUE(lists("SIGN_CERT", signId) && lists("SIGN_PRI_KEY", signId) && lists("KM_CERT", kmId) &&
                    lists("KM_PRI_KEY", kmId))
            << testing::PrintToString(listing());
        ASSERT_EQ(LARK_PKCS11_SignData(handle, signId, In("text"), result), LARK_OK) << handle.error();
        expectVerifies(result);
    }
    EXPECT_EQ(ByteString::concat({signCert, signKey, kmCert, kmKey}), software.view().first(software.size()));
}

// A token that takes no write from some point on, not even one that puts back what it held: the pairs in force keep a
// certificate each, the one they had or the one that the CA issued, and the call says which the token holds.
TEST_F(TokenCmpFilling, ARestoreThatFailsTooLeavesEachPairACertificate) {
    ASSERT_EQ(request(), LARK_OK) << handle.error() << journal();
    journal();
    ASSERT_EQ(requestOnToken(), LARK_OK) << handle.error() << journal();
    journal();
    size_t afterConfirmation = 0;
    for (size_t creation = 0;; ++creation) {
        ASSERT_LT(creation, 20U) << handle.error();
        SCOPED_TRACE(testing::Message() << "refused from " << creation);
        ByteString before[2];
        ASSERT_EQ(LARK_PKCS11_ReadCert(handle, signId, result), LARK_OK);
        before[0] = result.copy();
        ASSERT_EQ(LARK_PKCS11_ReadCert(handle, kmId, result), LARK_OK);
        before[1] = result.copy();
        relay.refuseFrom(creation);
        const int status = renewOnToken(0);
        relay.refuseFrom(std::nullopt);
        if (status == LARK_OK) break;
        const bool confirmed = journal() == kConfirmed;
        EXPECT_EQ(status == LARK_ERR_CMP_ISSUED_NOT_STORED, confirmed) << status << handle.error();
        const std::string error = handle.error();
        for (const auto& [index, id, name] : {std::tuple(0, &signId, "sign"), std::tuple(1, &kmId, "km")}) {
            ASSERT_EQ(LARK_PKCS11_ReadCert(handle, *id, result), LARK_OK) << name << error;
            if (!confirmed) {
                EXPECT_EQ(result, before[index]) << name;
            }
            if (confirmed && result != before[index]) {
                EXPECT_THAT(error, testing::HasSubstr(std::string("the token keeps the new ") + name)) << error;
            }
        }
        afterConfirmation += confirmed;
        ASSERT_EQ(LARK_PKCS11_SignData(handle, signId, In("text"), result), LARK_OK) << handle.error();
    }
    EXPECT_GT(afterConfirmation, 0U);
    expectTokenWorks();
}

// The labels of a pair, as its key ID, follow its request, which its certificate has to serve: a KM certificate that
// allows signing too is stored as the KM pair.
TEST_F(TokenCmpFilling, APairIsStoredAsWhatItWasAskedFor) {
    ASSERT_EQ(request(), LARK_OK) << handle.error() << journal();
    openssl.put("trick", "kur km-usage-digitalSignature+keyEncipherment sign-usage-digitalSignature+keyEncipherment");
    ASSERT_EQ(move(0, LARK_CMP_INTO_TOKEN, signKey), LARK_OK) << handle.error() << journal();
    for (const char* object : {"CERT", "PRI_KEY", "PUB_KEY"}) {
        EXPECT_TRUE(lists((std::string("SIGN_") + object).c_str(), signId)) << object;
        EXPECT_TRUE(lists((std::string("KM_") + object).c_str(), kmId)) << object;
        EXPECT_FALSE(lists((std::string("KM_") + object).c_str(), signId)) << object;
        EXPECT_FALSE(lists((std::string("SIGN_") + object).c_str(), kmId)) << object;
    }
    expectTokenWorks();
}

}  // namespace
}  // namespace Halyard::test
