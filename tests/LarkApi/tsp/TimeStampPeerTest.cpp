/*
 * These tests run the time-stamp calls against `openssl ts` and `openssl cms`, which act as the
 * authority and as a source of altered tokens. A request made through the shared handle becomes
 * what the handle checks later responses against, so a test calls request() first, turns it into a
 * response with reply(), and passes that to check(). Other tests take the TSTInfo out of a real
 * reply, change one field by its DER path, sign it again with tokenOver() and expect a particular
 * status or error text. The HTTP tests put the same reply() behind a local server, and the last
 * test has servers that send malformed answers.
 */
#include <gmock/gmock.h>

#include <climits>
#include <optional>

#include "ASN1/ASN1Integer.h"
#include "NvProcess/cms/PSignedData.h"
#include "support/Api.h"
#include "support/Der.h"
#include "support/HttpServer.h"
#include "support/ScopedEnv.h"
#include "support/TestPki.h"
#include "support/peers/Issuer.h"
#include "support/peers/OpenSsl.h"

namespace Halyard::test {
namespace {

using ::testing::HasSubstr;

// request() stamps this text and the LARK_TSP_VerifyToken calls pass it again, so a token rebuilt
// from a reply's TSTInfo still has a matching imprint, and a failure comes from the field the test
// changed.
constexpr char kData[] = "The minutes of the meeting.";

// Gives each test its own handle, OpenSSL files and serial counter. Nothing carries over between
// tests, which is why the first reply in a test has a known serial number.
class TimeStampPeer : public ::testing::Test {
protected:
    TimeStampPeer() {
        openssl.putIdentity("tsa", TestPki::tsa());
        // The authority adds one to this hexadecimal number before it issues, so the first reply
        // of a test has serial 8B. Tests that expect "8b" depend on no earlier reply() in the same
        // test.
        openssl.put("serial", "8A\n");
        openssl.put("tsa.cnf",
                    "[tsa]\ndefault_tsa = ours\n[ours]\nserial = serial\nsigner_cert = tsa.pem\nsigner_key = tsa.key\n"
                    "signer_digest = sha256\ndefault_policy = 1.2.3.1\nother_policies = 1.2.3.2\ndigests = sha1, "
                    "sha256, sha3-256\n"
                    "tsa_name = yes\ness_cert_id_alg = sha256\n");
    }

    // Returns the whole response in DER, status included, not just the token. Each call overwrites
    // the `request` file, and each granted answer moves the serial number on.
    ByteString reply(ByteView request) const {
        openssl.put("request", request);
        return openssl.bytes("ts -reply -config tsa.cnf -queryfile request");
    }

    // Besides returning the DER, this sets the request that check() compares with, so a second
    // call makes answers to the first one fail. Without a policy the request has no policy field,
    // and the nonce sits at index 2 instead of 3.
    ByteString request(unsigned hash = LARK_HASH_SHA256, const char* policy = nullptr) {
        Out message;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot
        // stand in a function that returns one.
        EXPECT_EQ(LARK_TSP_MakeReqMsg(handle, In(kData), hash, policy, 0, nullptr, nullptr, message), LARK_OK);
        return message.copy();
    }

    // Compares with the last request made on `handle`, whichever call made it. Its result also
    // goes to the shared `token`.
    int check(ByteView response) { return LARK_TSP_VerifyResMsg(handle, In(response), nullptr, token); }

    /// A token over this TSTInfo, signed with `openssl cms`.
    ByteString tokenOver(ByteView info, const std::string& options, const Identity& signer = TestPki::tsa()) const {
        openssl.put("info", info);
        openssl.putIdentity("signer", signer);
        // -nodetach keeps the TSTInfo inside the message, -binary stops line-ending conversion
        // from altering its DER, and the content type marks it as a TSTInfo. The
        // signing-certificate attribute is there only if the caller adds -cades, which lets a test
        // leave it out.
        return openssl.bytes(
            "cms -sign -binary -nodetach -outform DER -in info -signer signer.pem -inkey signer.key "
            "-econtent_type 1.2.840.113549.1.9.16.1.4 " +
            options);
    }

    const OpenSsl openssl;
    const Handle handle;
    Out token;
};

/// The fragment of the authority's URL is the client's own (RFC 3986, 3.5) and never reaches the request line.
TEST_F(TimeStampPeer, SendsNoFragment) {
    const HttpServer authority([&](const HttpRequest& asked) { return httpResponse(reply(asked.body)); });
    for (const char* path : {"/tsa#f", "/tsa#", "/tsa#f?x"}) {
        ASSERT_EQ(LARK_TSP_TimeStampData(handle, authority.url(path).c_str(), 1, LARK_HASH_SHA256, "1.2.3.2", In(kData),
                                         0, nullptr, nullptr, token),
                  LARK_OK)
            << handle.error();
        // In "/tsa#f?x" the question mark comes after the '#', so it belongs to the fragment and
        // starts no query. All three URLs must therefore give the same request line.
        EXPECT_THAT(authority.requests().back().head, testing::StartsWith("POST /tsa HTTP/1.0\r\n")) << path;
    }
}

TEST_F(TimeStampPeer, OnlyAStatusOf200BringsAToken) {
    const std::pair<std::string, int> statuses[] = {
        {"200 OK", LARK_OK}, {"204 No Content", 8503}, {"301 Moved Permanently", 8503},
        {"302 Found", 8503}, {"404 Not Found", 8503},  {"500 Internal Server Error", 8503},
    };
    for (const auto& [status, expected] : statuses) {
        // The body is a genuine, matching reply whatever the status, so the status line alone
        // decides whether the token is accepted.
        const HttpServer authority([&](const HttpRequest& asked) {
            return httpResponse(reply(asked.body), "application/timestamp-reply", status);
        });
        EXPECT_EQ(LARK_TSP_TimeStampData(handle, authority.url("/tsa").c_str(), 1, LARK_HASH_SHA256, "1.2.3.2",
                                         In(kData), 0, nullptr, nullptr, token),
                  expected)
            << status;
        if (expected != LARK_OK) {
            EXPECT_THAT(handle.error(), HasSubstr("(HTTP status " + status.substr(0, 3) + ")"));
        }
    }
    // Drops everything up to and including the first CRLF, so the answer begins with its header
    // fields and has no status line. The valid reply in its body must not be taken.
    const HttpServer headless([&](const HttpRequest& asked) {
        const ByteString full = httpResponse(reply(asked.body));
        return ByteString(full.view().from(full.text().find("\r\n") + 2));
    });
    EXPECT_EQ(LARK_TSP_TimeStampData(handle, headless.url("/tsa").c_str(), 1, LARK_HASH_SHA256, "1.2.3.2", In(kData), 0,
                                     nullptr, nullptr, token),
              LARK_ERR_TSP_RECEIVE);
}

TEST_F(TimeStampPeer, StampsOverHttp) {
    const HttpServer authority([&](const HttpRequest& asked) { return httpResponse(reply(asked.body)); });
    ASSERT_EQ(LARK_TSP_TimeStampData(handle, authority.url("/tsa").c_str(), 1, LARK_HASH_SHA256, "1.2.3.2", In(kData),
                                     0, nullptr, nullptr, token),
              LARK_OK)
        << handle.error();
    const HttpRequest asked = authority.requests().at(0);
    EXPECT_EQ(asked.head,
              "POST /tsa HTTP/1.0\r\nContent-Type: application/timestamp-query\r\nUser-Agent: TSAClient/1.0\r\nHost: "
              "127.0.0.1:" +
                  std::to_string(authority.port()) +
                  "\r\n"
                  "Content-Length: " +
                  std::to_string(asked.body.size()) + "\r\nConnection: Close\r\nPragma: no-cache\r\n\r\n");
    EXPECT_EQ(LARK_TSP_VerifyToken(handle, In(kData), token), LARK_OK);
    EXPECT_EQ(LARK_TSP_VerifyToken(handle, In("Other minutes."), token), LARK_ERR_TSP_IMPRINT_MISMATCH);

    char policy[16], hash[16];
    Out digest, serial, nonce, cert;
    int seconds = 0, microseconds = -1;
    EXPECT_EQ(
        LARK_TSP_GetTokenInfo2(handle, token, 7, policy, hash, digest, serial, &seconds, &microseconds, nonce, cert),
        LARK_ERR_BUFFER_TOO_SMALL);
    ASSERT_EQ(
        LARK_TSP_GetTokenInfo2(handle, token, 8, policy, hash, digest, serial, &seconds, &microseconds, nonce, cert),
        LARK_OK);
    EXPECT_STREQ(policy, "1.2.3.2");
    EXPECT_STREQ(hash, "SHA256");
    openssl.put("data", kData);
    EXPECT_EQ(digest, openssl.bytes("dgst -sha256 -binary data"));
    EXPECT_EQ(serial, hex("8b"));
    // The request named a policy, so its nonce is at index 3. Taking the last 16 octets skips the
    // tag, the length and the 00 sign octet that is there when the first octet is 0x80 or above.
    EXPECT_EQ(nonce, derAt(asked.body, {3}).view().last(16));
    EXPECT_EQ(cert, TestPki::tsa().certificate);

    Out response;
    // The request() in the argument list runs before the exchange and becomes the handle's current
    // request, so the check() below compares the answer with this SHA-1 request and not with the
    // earlier stamp.
    ASSERT_EQ(LARK_TSP_SendAndRecv(handle, "127.0.0.1", authority.port(), In(request(LARK_HASH_SHA1)), response),
              LARK_OK);
    EXPECT_EQ(check(response), LARK_OK);
    EXPECT_EQ(LARK_TSP_SendAndRecv(handle, "127.0.0.1", authority.port(), In(std::string(6990, 'x')), response),
              LARK_ERR_BUFFER_TOO_SMALL);
    EXPECT_THAT(handle.error(), HasSubstr("(total=7167, tpl=158, ip=9, req=6990)"));
}

TEST_F(TimeStampPeer, RefusesAnswersToOtherRequests) {
    // The policy is written with spaces here, and must be taken as the same OID as the dotted
    // form: the unaltered request has to verify.
    const ByteString asked = request(LARK_HASH_SHA256, "1 2 3 2");
    const std::pair<ByteString, int> cases[] = {
        {asked, LARK_OK},
        {derReplace(asked, {3}, derInteger(7)), LARK_ERR_NONCE_MISMATCH},
        {derReplace(asked, {3}, {}), LARK_ERR_NONCE_MISMATCH},
        {derReplace(asked, {1, 1}, tlv(0x04, {ByteString::zeros(32)})), LARK_ERR_TSP_IMPRINT_MISMATCH},
        {derReplace(asked, {1, 0, 0}, derOid("2.16.840.1.101.3.4.2.8")), LARK_ERR_TSP_IMPRINT_MISMATCH},
        {derReplace(asked, {2}, {}), LARK_ERR_TSP_POLICY_MISMATCH},
        {derReplace(asked, {2}, derOid("1.2.3.9")), LARK_ERR_TSP_REJECTED},
        {derReplace(asked, {4}, {}), LARK_ERR_TSP_BAD_RESPONSE},  // the authority then leaves its certificate out
    };
    for (const auto& [sent, status] : cases) EXPECT_EQ(check(reply(sent)), status) << handle.error();

    // Status 1 is "granted with modifications". It is refused like a rejection, although the token
    // in the response is intact and matches the request.
    EXPECT_EQ(check(derReplace(reply(asked), {0, 0}, derInteger(1))), LARK_ERR_TSP_REJECTED);
    // Status 0 with no token after it: a response that claims success must carry one.
    EXPECT_EQ(check(hex("3005 3003 020100")), LARK_ERR_TSP_BAD_RESPONSE);
    // Two UTF8String entries, the second being the UTF-8 octets of 거절. The error text must show
    // the status as the signed number -1 and join the entries with CRLF.
    const ByteString texts = tlv(0x30, {tlv(0x0C, {"busy"}), tlv(0x0C, {hex("eab1b0 eca088")})});
    EXPECT_EQ(check(tlv(0x30, {tlv(0x30, {hex("0201ff"), texts})})), LARK_ERR_TSP_REJECTED);
    EXPECT_THAT(handle.error(), HasSubstr("(사유[-1] : busy\r\n거절)"));
}

// RFC 3161, 2.4.2: the nonce is the request's INTEGER by value, sign and all. The authority echoes what it is asked.
TEST_F(TimeStampPeer, TheNonceIsTheRequestsIntegerSignIncluded) {
    bool seen[2] = {false, false};  // a nonce whose first octet is below 0x80, and one whose first is 0x80 or above
    // The nonce's first octet varies from request to request, so the loop draws requests until
    // both kinds have come up. It stops after 200, and the check after the loop then fails if one
    // kind was never seen.
    for (int attempt = 0; attempt < 200 && !(seen[0] && seen[1]); ++attempt) {
        const ByteString asked = request();
        const ByteString content = derContents(derAt(asked, {2}));
        const bool isHigh = content[0] == 0x00;  // the sign octet before a first octet of 0x80 or above
        // Skips a kind already tested. The next request() replaces the one just dropped, so the
        // handle's request and `asked` are the same whenever the cases below run.
        if (std::exchange(seen[isHigh], true)) continue;
        const auto withNonce = [&](ByteView nonce) { return derReplace(asked, {2}, tlv(0x02, {nonce})); };
        // N below 0x80: FF || N is negative, and its octets after the sign are N's. N from 0x80: 00 || N without
        // its 00 is the same octets read as a negative number.
        const ByteString other = isHigh ? ByteString(content.view().from(1)) : ByteString::concat({hex("FF"), content});
        const std::pair<ByteString, int> cases[] = {
            {withNonce(content), LARK_OK},
            {withNonce(other), LARK_ERR_NONCE_MISMATCH},
        };
        for (const auto& [sent, status] : cases) {
            SCOPED_TRACE(toHex(derAt(sent, {2})).c_str());
            EXPECT_EQ(check(reply(sent)), status) << handle.error();
        }
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(TimeStampPeer, ATokenMustBindItsTypeAndItsAuthority) {
    // The path goes from the response to the token (1), its [0] content (1), the SignedData (0),
    // the encapsulated content (2), that content's [0] wrapper (1) and the OCTET STRING (0), whose
    // contents are the TSTInfo.
    const ByteString info = derContents(derAt(reply(request()), {1, 1, 0, 2, 1, 0}));
    // Removes the last field, the authority's name. With no name to compare, a token signed by
    // someone else gets as far as the checks on the certificate itself.
    const ByteString nameless = derReplace(info, {derChildren(info).size() - 1}, {});
    // In order: no signed attributes; signed attributes without a signing-certificate reference; a
    // signer other than the one the TSTInfo names; the same signer with no name given, caught by
    // the purpose of its certificate; and two signers with a single certificate included.
    const std::pair<ByteString, const char*> cases[] = {
        {tokenOver(info, "-noattr"), "pAttributes(12)"},
        {tokenOver(info, ""), "pAttributes(12)"},
        {tokenOver(info, "-cades", TestPki::alice()), "CompareByRDN(15)"},
        {tokenOver(nameless, "-cades", TestPki::alice()), "This certificate is not for time stamp."},
        {tokenOver(info, "-cades -signer tsa.pem -inkey tsa.key -nocerts -certfile tsa.pem"), "SignerInfo(9)"},
    };
    for (const auto& [forged, reason] : cases) {
        EXPECT_EQ(LARK_TSP_VerifyToken(handle, In(kData), In(forged)), LARK_ERR_TSP_BAD_TOKEN);
        EXPECT_THAT(handle.error(), HasSubstr(reason));
    }

    // The text form of the time is local. Seoul is nine hours ahead of UTC, so 10:30:15.5Z must
    // read 19:30:15.5, with the fraction kept.
    const ScopedEnv zone("TZ", "Asia/Seoul");
    const ByteString sound = tokenOver(derReplace(info, {4}, tlv(0x18, {"20160120103015.5Z"})), "-cades");
    char texts[6][80];
    Out cert;
    ASSERT_EQ(
        LARK_TSP_GetTokenInfo(handle, In(sound), 80, texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], cert),
        LARK_OK);
    EXPECT_STREQ(texts[3], "8b");
    EXPECT_STREQ(texts[4], "2016-01-20 19:30:15.5");
}

// An authority's key of an algorithm or size that is not supported is named as such; a supported one is taken.
TEST_F(TimeStampPeer, AnAuthorityKeyThatIsNotSupportedIsSaidSo) {
    const ByteString info = derContents(derAt(reply(request()), {1, 1, 0, 2, 1, 0}));
    // These authorities have a different subject from the one in the TSTInfo, so the name has to
    // go; otherwise the name comparison would fail in place of the key check.
    const ByteString nameless = derReplace(info, {derChildren(info).size() - 1}, {});
    const std::pair<const char*, int> cases[] = {
        {"EC -pkeyopt ec_paramgen_curve:P-256", LARK_ERR_UNSUPPORTED_KEY_ALGORITHM},
        {"RSA -pkeyopt rsa_keygen_bits:3072", LARK_ERR_UNSUPPORTED_KEY_ALGORITHM},
        {"RSA -pkeyopt rsa_keygen_bits:2048", LARK_OK},
    };
    for (const auto& [key, status] : cases) {
        SCOPED_TRACE(key);
        const Identity authority =
            issueCertificate({.subject = "/C=KR/O=Larkspur/OU=Test/CN=Other Authority",
                              .key = openssl.bytes(std::string("genpkey -outform DER -algorithm ") + key),
                              .extensions = userExtensions() + "extendedKeyUsage = critical,timeStamping\n"});
        EXPECT_EQ(LARK_TSP_VerifyToken(handle, In(kData), In(tokenOver(nameless, "-cades", authority))), status)
            << handle.error();
    }
}

// RFC 3161, 2.3: the authority's key is reserved for time-stamping, and a keyUsage that is there lets it sign.
TEST_F(TimeStampPeer, OnlyAKeyReservedForTimeStampingSigns) {
    const ByteString info = derContents(derAt(reply(request()), {1, 1, 0, 2, 1, 0}));
    const ByteString nameless = derReplace(info, {derChildren(info).size() - 1}, {});
    const std::string stamping = "extendedKeyUsage = critical, timeStamping\n";
    const std::pair<std::string, bool> cases[] = {
        {stamping, true},
        {stamping + "keyUsage = critical, digitalSignature\n", true},
        {stamping + "keyUsage = critical, nonRepudiation\n", true},
        {stamping + "keyUsage = critical, digitalSignature, keyEncipherment\n", true},
        {stamping + "keyUsage = critical, keyEncipherment\n", false},
        {stamping + "keyUsage = critical, keyCertSign, cRLSign\n", false},
        // Present with no bit, and decipherOnly alone: neither is an absent keyUsage.
        {stamping + "keyUsage = critical, DER:03:01:00\n", false},
        {stamping + "keyUsage = critical, DER:03:03:07:00:80\n", false},
        {stamping + "keyUsage = critical, DER:03:03:07:80:80\n", true},
        {"extendedKeyUsage = critical, timeStamping, codeSigning\n", false},
        {"extendedKeyUsage = critical, codeSigning\n", false},
        {"extendedKeyUsage = anyExtendedKeyUsage\n", false},
        {"keyUsage = critical, digitalSignature\n", false},
    };
    // The authority's key is the same in every case and only the certificate extensions differ, so
    // the verdict depends on these alone.
    for (const auto& [extensions, signs] : cases) {
        SCOPED_TRACE(extensions);
        const Identity authority = issueCertificate({.subject = "/C=KR/O=Larkspur/OU=Test/CN=Other Authority",
                                                     .key = TestPki::tsa().key,
                                                     .extensions = "subjectKeyIdentifier = hash\n" + extensions});
        const ByteString stamped = tokenOver(nameless, "-cades", authority);
        EXPECT_EQ(LARK_TSP_VerifyToken(handle, In(kData), In(stamped)), signs ? LARK_OK : LARK_ERR_TSP_BAD_TOKEN)
            << handle.error();
        if (!signs) {
            EXPECT_THAT(handle.error(), HasSubstr("This certificate is not for time stamp."));
        }
        // The same token wrapped in a response with status 0. It carries the nonce and imprint of
        // the request made at the top, which is still the handle's last. A certificate that fails
        // here is reported as a bad response and not as a bad token.
        EXPECT_EQ(check(tlv(0x30, {tlv(0x30, {derInteger(0)}), stamped})), signs ? LARK_OK : LARK_ERR_TSP_BAD_RESPONSE)
            << handle.error();
    }
}

// An int holds the genTime up to 2038-01-19 03:14:07 UTC; the text holds every year.
// A one-call time-stamp that fails before its request is built leaves the handle's last request in force: an honest
// answer to another request is still refused, and the answer to the last one still verified.
TEST_F(TimeStampPeer, AFailedCallKeepsTheLastRequest) {
    // A second handle makes the foreign request, so that making it does not replace the request
    // held by `handle`.
    const Handle other;
    Out foreign;
    ASSERT_EQ(
        LARK_TSP_MakeReqMsg(other, In("Another document."), LARK_HASH_SHA256, "1.2.3.1", 0, nullptr, nullptr, foreign),
        LARK_OK);
    const ByteString answerToOther = reply(foreign.copy());
    const ByteString asked = request(LARK_HASH_SHA256, "1.2.3.2");
    const ByteString answer = reply(asked);
    // All three fail while the request is being built, so nothing has to listen at the address
    // given. The expected statuses are those of the building step and not of a failed connection.
    const struct {
        const char* trigger;
        unsigned hash;
        const char* policy;
        unsigned char sign;
        int status;
    } triggers[] = {
        {"an unsupported hash", 0x7777, nullptr, 0, LARK_ERR_UNSUPPORTED_HASH},
        {"a policy that is no OID", LARK_HASH_SHA256, "no policy", 0, LARK_ERR_TSP_MAKE_REQUEST},
        {"signing without a certificate", LARK_HASH_SHA256, nullptr, LARK_TSP_SIGN_REQUEST, LARK_ERR_BAD_ARGUMENT},
    };
    for (const auto& [trigger, hash, policy, sign, status] : triggers) {
        SCOPED_TRACE(trigger);
        Out stamped;
        EXPECT_EQ(
            LARK_TSP_TimeStampData(handle, "127.0.0.1", 1, hash, policy, In(kData), sign, nullptr, nullptr, stamped),
            status);
        // Both checks are needed. If the failed call had cleared the request, the foreign answer
        // would pass, as it does on the fresh handle below; if it had left a half-built request,
        // the right answer would fail.
        EXPECT_EQ(check(answerToOther), LARK_ERR_TSP_IMPRINT_MISMATCH) << handle.error();
        EXPECT_EQ(check(answer), LARK_OK) << handle.error();
    }
    // A handle that has made no request has nothing to check against.
    const Handle fresh;
    EXPECT_EQ(LARK_TSP_VerifyResMsg(fresh, In(answerToOther), nullptr, token), LARK_OK) << fresh.error();
}

// RFC 3161, 2.4.2: a nonce is an INTEGER, and prints as the number it is; bytes, which carry no sign, are refused for a
// negative one rather than given as a positive one with the same octets.
TEST_F(TimeStampPeer, ANonceIsPrintedWithItsSign) {
    const ByteString honest = derAt(reply(request()), {1});
    const ByteString info = derContents(derAt(honest, {1, 0, 2, 1, 0}));
    const std::vector<ByteString> fields = derChildren(info);
    // The search starts after genTime at index 4, because the version and the serial number before
    // it are INTEGERs too. Accuracy and ordering are optional and have other tags, so the first
    // INTEGER from here on is the nonce. at() throws if there is none.
    size_t nonceAt = 5;
    while (fields.at(nonceAt)[0] != 0x02) ++nonceAt;
    const ByteString asked = derContents(fields[nonceAt]);
    // A nonce N of 16 octets from 0x80 is 00 || N; its octets alone are -(2^128 - N).
    const ByteString high = hex("80000000000000000000000000000001");
    // `text` is the expected hexadecimal form, two digits an octet with a minus sign in front for
    // a negative value, so FF gives "-01" and 00FF gives "ff". For N = 2^127 + 1 the look-alike is
    // -(2^128 - N) = -(2^127 - 1), hence "-7f" followed by fifteen "ff". An empty `bytes` means
    // that LARK_TSP_GetTokenInfo2 must refuse the token.
    const struct {
        const char* name;
        ByteString token;
        std::string text;
        std::optional<ByteString> bytes;
    } cases[] = {
        {"honest", honest, std::string(ByteString(ASN1Integer::magnitudeOf(asked)).toHex().text()),
         ByteString(ASN1Integer::magnitudeOf(asked))},
        {"-1", tokenOver(derReplace(info, {nonceAt}, tlv(0x02, {hex("FF")})), "-cades"), "-01", std::nullopt},
        {"255", tokenOver(derReplace(info, {nonceAt}, tlv(0x02, {hex("00FF")})), "-cades"), "ff", hex("FF")},
        {"N", tokenOver(derReplace(info, {nonceAt}, tlv(0x02, {hex("00"), high})), "-cades"),
         "80000000000000000000000000000001", high},
        {"the look-alike of N", tokenOver(derReplace(info, {nonceAt}, tlv(0x02, {high})), "-cades"),
         "-7fffffffffffffffffffffffffffffff", std::nullopt},
    };
    for (const auto& [name, stamped, text, bytes] : cases) {
        SCOPED_TRACE(name);
        char texts[6][80];
        Out cert;
        ASSERT_EQ(LARK_TSP_GetTokenInfo(handle, In(stamped), 80, texts[0], texts[1], texts[2], texts[3], texts[4],
                                        texts[5], cert),
                  LARK_OK)
            << handle.error();
        EXPECT_EQ(texts[5], text);
        // The start values show whether a failing call wrote anything: after a refusal, the policy
        // and the seconds must still be what they are here.
        char policy[16] = "untouched", hash[16] = "untouched";
        Out digest, serial, nonce;
        int seconds = 7, microseconds = 7;
        EXPECT_EQ(LARK_TSP_GetTokenInfo2(handle, In(stamped), 16, policy, hash, digest, serial, &seconds, &microseconds,
                                         nonce, cert),
                  bytes ? LARK_OK : LARK_ERR_TSP_BAD_TOKEN);
        if (bytes) {
            EXPECT_EQ(nonce, *bytes);
        } else {
            EXPECT_STREQ(policy, "untouched");
            EXPECT_EQ(seconds, 7);
            EXPECT_THAT(handle.error(), HasSubstr(text));
        }
    }
}

TEST_F(TimeStampPeer, AGenTimeThatAnIntCannotHoldIsNoOtherTime) {
    const ScopedEnv zone("TZ", "UTC");
    const ByteString info = derContents(derAt(reply(request()), {1, 1, 0, 2, 1, 0}));
    // INT_MIN is 1901-12-13 20:45:52 UTC and INT_MAX is 2038-01-19 03:14:07, so the rows one
    // second outside have no number. -1 is a real time, the second before 1970, and must not be
    // treated as an error value.
    const struct {
        const char* genTime;
        const char* text;
        std::optional<int> seconds;
    } cases[] = {
        {"19011213204551Z", "1901-12-13 20:45:51", std::nullopt},
        {"19011213204552Z", "1901-12-13 20:45:52", INT_MIN},
        {"19500101000000Z", "1950-01-01 00:00:00", -631'152'000},
        {"19691231235959Z", "1969-12-31 23:59:59", -1},
        {"19700101000000Z", "1970-01-01 00:00:00", 0},
        {"20300101000000Z", "2030-01-01 00:00:00", 1'893'456'000},
        {"20380119031407Z", "2038-01-19 03:14:07", 2'147'483'647},
        {"20380119031408Z", "2038-01-19 03:14:08", std::nullopt},
        {"21000601000000Z", "2100-06-01 00:00:00", std::nullopt},
        {"99991231235959Z", "9999-12-31 23:59:59", std::nullopt},
    };
    for (const auto& [genTime, text, seconds] : cases) {
        SCOPED_TRACE(genTime);
        const ByteString stamped = tokenOver(derReplace(info, {4}, tlv(0x18, {genTime})), "-cades");
        // Any date is read, as a certificate's times are.
        EXPECT_EQ(LARK_TSP_VerifyToken(handle, In(kData), In(stamped)), LARK_OK) << handle.error();
        // The request made at the top of the test is still in force and the token keeps its nonce
        // and imprint, so genTime is the only difference.
        EXPECT_EQ(check(tlv(0x30, {hex("3003 020100"), stamped})), LARK_OK) << handle.error();
        char policy[16] = "untouched", hash[16] = "untouched";
        Out digest, serial, nonce, cert;
        int value = 7, microseconds = 7;
        EXPECT_EQ(LARK_TSP_GetTokenInfo2(handle, In(stamped), 16, policy, hash, digest, serial, &value, &microseconds,
                                         nonce, cert),
                  seconds ? LARK_OK : LARK_ERR_TSP_BAD_TOKEN)
            << handle.error();
        // For a time outside the range, the output must keep its start value of 7 and not receive
        // a wrapped or clamped number. The error text then names the date that did not fit.
        EXPECT_EQ(value, seconds.value_or(7));
        if (!seconds) {
            EXPECT_STREQ(policy, "untouched");
            EXPECT_THAT(handle.error(), HasSubstr(text));
        }
        char texts[6][80];
        ASSERT_EQ(LARK_TSP_GetTokenInfo(handle, In(stamped), 80, texts[0], texts[1], texts[2], texts[3], texts[4],
                                        texts[5], cert),
                  LARK_OK);
        EXPECT_STREQ(texts[4], text);
    }

    // A placeholder of zeros is no time: neither getter gives it out as one.
    for (const char* placeholder : {"00000000000000Z", "0"}) {
        SCOPED_TRACE(placeholder);
        const ByteString stamped = tokenOver(derReplace(info, {4}, tlv(0x18, {placeholder})), "-cades");
        char texts[6][80] = {"untouched", "untouched", "untouched", "untouched", "untouched", "untouched"};
        Out digest, serial, nonce, cert;
        int value = 7, microseconds = 7;
        EXPECT_EQ(LARK_TSP_GetTokenInfo2(handle, In(stamped), 80, texts[0], texts[1], digest, serial, &value,
                                         &microseconds, nonce, cert),
                  LARK_ERR_TSP_BAD_TOKEN);
        EXPECT_EQ(value, 7);
        EXPECT_THAT(handle.error(), HasSubstr("m_genTime"));
        EXPECT_EQ(LARK_TSP_GetTokenInfo(handle, In(stamped), 80, texts[0], texts[1], texts[2], texts[3], texts[4],
                                        texts[5], cert),
                  LARK_ERR_TSP_BAD_TOKEN);
        EXPECT_STREQ(texts[4], "untouched");
    }
}

// The name of the authority is compared before its certificate is read whole.
TEST_F(TimeStampPeer, TheAuthorityIsNamedBeforeItsCertificateIsRead) {
    const ByteString info = derContents(derAt(reply(request()), {1, 1, 0, 2, 1, 0}));
    const size_t last = derChildren(info).size() - 1;
    // An extension of one component, which PCertUtil cannot read but which leaves the certificate readable.
    const ByteString cert = derReplace(TestPki::tsa().certificate, {0, 7, 0, 0}, tlv(0x30, {derOid("2.5.29.99")}));
    // Both tokens carry the same unreadable certificate. With a wrong name the comparison has to
    // fail first; with no name, the failure comes from reading the certificate. This pair shows
    // the order of the two steps.
    const std::pair<ByteString, const char*> cases[] = {
        {derReplace(info, {last}, tlv(0xA0, {tlv(0x82, {"tsa.example"})})), "compare(13)"},
        {derReplace(info, {last}, {}), "certUtil(16)"},
    };
    for (const auto& [content, reason] : cases) {
        // A token without signers, which the builder then signs with that certificate.
        const ByteString signerless =
            derReplace(derReplace(tokenOver(content, ""), {1, 0, 4}, tlv(0x31)), {1, 0, 3}, tlv(0xA0));
        PSignedData builder;
        ASSERT_EQ(builder.setSignedData(signerless), 0) << builder.errorText().text();
        // Set before the signer is added, so that the new signature has the content type, digest
        // and signing-certificate attributes. Without them the token would be refused for its
        // attributes and not for the reasons tested here.
        builder.m_ucSignedAttrFlags = PSignedData::kTypeAndDigest | PSignedData::kSigningCertificate;
        ASSERT_EQ(builder.addSignerCert(cert, TestPki::tsa().key, alg::kSha256), 0) << builder.errorText().text();
        ByteString forged;
        ASSERT_EQ(builder.makeSignedData(forged), 0) << builder.errorText().text();
        EXPECT_EQ(LARK_TSP_VerifyToken(handle, In(kData), In(forged)), LARK_ERR_TSP_BAD_TOKEN);
        EXPECT_THAT(handle.error(), HasSubstr(reason));
    }
}

TEST_F(TimeStampPeer, SignedAndPrehashedRequests) {
    const Identity& alice = TestPki::alice();
    const ByteString digest = ByteString::zeros(32);
    Out message;
    // A prehashed input must have the length of its algorithm's digest: 32 octets are too many for
    // SHA-1, which has 20, and right for the SHA-256 call that follows.
    EXPECT_EQ(LARK_TSP_MakeReqMsg(handle, In(digest), LARK_HASH_SHA1 | LARK_HASH_PREHASHED, nullptr, 0, nullptr,
                                  nullptr, message),
              LARK_ERR_TSP_MAKE_REQUEST);
    ASSERT_EQ(LARK_TSP_MakeReqMsg(handle, In(digest), LARK_HASH_SHA256 | LARK_HASH_PREHASHED, nullptr,
                                  LARK_TSP_SIGN_REQUEST, In(alice.certificate), In(alice.key), message),
              LARK_OK);
    openssl.put("signed", message);
    openssl.put("chain.pem",
                toPem("CERTIFICATE", TestPki::root().certificate) + toPem("CERTIFICATE", TestPki::ca().certificate));
    // -cades makes OpenSSL check the signing-certificate attribute as well as the signature, and
    // the output is the plain request from inside. The authority reads plain requests, so that
    // inner one is what reply() gets.
    const ByteString inner =
        openssl.bytes("cms -verify -cades -CAfile chain.pem -no_check_time -binary -inform DER -in signed");
    EXPECT_EQ(derAt(inner, {1}),
              tlv(0x30, {tlv(0x30, {derOid("2.16.840.1.101.3.4.2.1"), hex("0500")}), tlv(0x04, {digest})}));
    // The signed request must leave its inner request in force on the handle, with the given
    // digest as its imprint and not a hash of that digest.
    EXPECT_EQ(check(reply(inner)), LARK_OK);
}

TEST_F(TimeStampPeer, BrokenServers) {
    // A negative length, a length with no body behind it, and an answer cut off within the status
    // line. Each must end in a receive error and not in an empty or partial response.
    for (const std::string answer : {"HTTP/1.0 200 OK\r\nContent-Length: -1\r\n\r\n",
                                     "HTTP/1.0 200 OK\r\nContent-Length: 7167\r\n\r\n", "HTTP/1.0"}) {
        const HttpServer server([&](const HttpRequest&) { return ByteString(answer); });
        Out response;
        EXPECT_EQ(LARK_TSP_SendAndRecv(handle, "127.0.0.1", server.port(), In("x"), response), LARK_ERR_TSP_RECEIVE)
            << answer;
    }
}

}  // namespace
}  // namespace Halyard::test
