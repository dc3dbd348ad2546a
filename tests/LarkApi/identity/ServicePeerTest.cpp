/*
 * Plays whole exchanges with the verification service against a peer whose cryptography is
 * OpenSSL's and a directory that publishes its certificates. ask() starts a server for the call,
 * writes settings that name it and the directory, and keeps the header, request and response in
 * members. respond() builds the answer from the recorded request, and a test changes it through
 * `signer`, `verdict`, `beforeSigning` and `afterSigning`. These members and the certificate cache
 * in the work directory last from one ask() to the next, so the steps within a test depend on
 * their order.
 */
#include <gmock/gmock.h>

#include <filesystem>

#include "VidCertificate.h"
#include "support/Api.h"
#include "support/CaPubs.h"
#include "support/TcpServer.h"
#include "support/peers/Issuer.h"
#include "support/peers/OpenSsl.h"
#include "support/peers/Slapd.h"

namespace Halyard::test {
namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using Edit = std::function<std::string(const std::string&)>;

constexpr char kEntry[] = "cn=IVS,c=KR";

/// What stands between `open` and the next `close` in `text`; empty where `open` is not there.
std::string between(const std::string& text, const std::string& open, const std::string& close) {
    // Where `close` is missing, the result runs to the end of `text`: npos less `start` is still
    // more than what is left, and substr stops at the end.
    const size_t at = text.find(open);
    if (at == std::string::npos) return {};
    const size_t start = at + open.size();
    return text.substr(start, text.find(close, start) - start);
}

std::string element(const std::string& tag, const std::string& content) {
    return '<' + tag + '>' + content + "</" + tag + '>';
}

// Changes the first occurrence only. `from` has to be there: otherwise find gives npos, and
// std::string::replace throws std::out_of_range rather than leave the text unchanged unnoticed.
Edit replacing(const std::string& from, const std::string& to) {
    return [=](std::string text) { return text.replace(text.find(from), from.size(), to); };
}

/// A stand-in for the service, whose cryptography is OpenSSL's, and its directory.
class ServicePeer : public testing::Test {
protected:
    ServicePeer() {
        // Each attribute lists the certificate of the wrong use first: the encryption one under
        // signCertificate, the signing one under userCertificate. Taking the first value would
        // therefore fail, and the choice has to rest on the certificate itself.
        directory.publish(kEntry, "signCertificate", {TestPki::aliceKm().certificate, signer.certificate});
        directory.publish(kEntry, "userCertificate", {signer.certificate, TestPki::aliceKm().certificate});
    }

    /// Where the work directory keeps a certificate of the service whose directory entry is at `url`.
    std::string cacheOf(const char* file, const std::string& url = {}) const {
        // The file name begins with the SHA-256 of the directory's URL, which keeps the files of
        // two services apart. With `-r` the digest comes first in OpenSSL's output, and its 64 hex
        // digits are cut out.
        openssl.put("url", url.empty() ? certUrl() : url);
        return "cache/IVS/" + openssl.run("dgst -sha256 -r url").substr(0, 64) + '_' + file;
    }
    std::string signingCache() const { return cacheOf("IVS_SignCert.der"); }
    std::string certUrl() const { return otherDirectory.empty() ? directory.url(kEntry) : otherDirectory; }

    std::string base64(ByteView bytes) const {
        openssl.put("raw", bytes);
        return openssl.run("base64 -A -in raw");
    }

    // Digest and signature are made over the IVS element as `beforeSigning` leaves it, so an edit
    // there is properly signed. `afterSigning` gets the whole answer and can break the signed
    // element or add text around it. The nonce and the message type are copied from the request,
    // which ask() must have stored before.
    std::string respond() const {
        const std::string part =
            beforeSigning(element("IVS", element("Nonce", between(request, "<Nonce>", "<")) + "<MessageType Type=\"" +
                                             between(request, "Type=\"", "\"") + "\">" + verdict + "</MessageType>"));
        openssl.put("part", part);
        openssl.put("key", signer.key);
        return afterSigning(part + element("DigestValue", base64(openssl.bytes("dgst -sha1 -binary part"))) +
                            element("SignatureValue", base64(openssl.bytes("dgst -sha1 -sign key part"))) +
                            element("X509Certificate", base64(signer.certificate)));
    }

    /// With an identification number an identity check, else a certificate check.
    int ask(const char* idn = nullptr) {
        // The client ends its header with a blank line of bare line feeds, and Content-Length
        // tells how many octets of request follow.
        const TcpServer server([&](Connection& client) {
            header = client.receiveUntil("\n\n").c_str();
            // A client that gives up before its request is refused its answer, not the test its run.
            const std::string length = between(header, "Content-Length: ", "\n");
            if (length.empty()) return;
            request = client.receive(std::stoul(length)).c_str();
            response = respond();
            client.send("HTTP/1.0 200 OK\nContent-Length: " + std::to_string(response.size()) + "\n\n" + response);
        });
        port = std::to_string(server.port());
        const std::string file = handle.workDir.put(
            "ivs.conf", "[IVS]\nIP = 127.0.0.1\nPORT = " + port + "\nSVR_KM_CERT_URL = " + certUrl() + '\n');
        In cert(TestPki::bob().certificate);
        In requester(TestPki::hangul().certificate);
        // The random number can be arbitrary, because respond() never looks at the person's data:
        // its answer is `verdict`, whatever was sent.
        return idn ? LARK_VID_VerifyByIVS(handle, file.c_str(), cert, In(noise(20)), idn, requester)
                   : LARK_CERT_VerifyByIVS(handle, file.c_str(), cert, requester);
    }

    void expectMalformed(const char* detail) {
        EXPECT_EQ(ask(), LARK_ERR_IVS_BAD_RESPONSE) << detail;
        EXPECT_THAT(handle.error(), HasSubstr(detail));
    }

    // The `%s` has to come back unchanged in the error text, which it would not if the service's
    // words were used as a format.
    void refuseWith(int code) { verdict = element("RespCode", std::to_string(code)) + element("RespDesc", "no %s"); }

    const Handle handle{"DEBUG"};
    const OpenSsl openssl;
    Slapd directory;
    Identity signer = TestPki::alice();
    std::string verdict = element("RespCode", "0");
    // An edit stays in force for later calls of ask() until it is set again, so a test that wants
    // the plain answer back has to assign std::identity().
    Edit beforeSigning = std::identity();
    Edit afterSigning = std::identity();
    // `request` keeps its old text when no request arrives. Tests clear it before they check that
    // nothing was sent.
    std::string port, header, request, response;
    /// The directory entry of another service, in place of `directory`'s.
    std::string otherDirectory;
};

TEST_F(ServicePeer, WordsBothRequestsExactlyAndEncryptsTheNumber) {
    // The date and nonce cannot be foretold, so they are taken from the request and held to their
    // form. The date is cut at 14 characters, so a longer one differs. The nonce must be 27
    // characters and one `=`, the base64 of 20 octets.
    const auto expected = [&](const std::string& type, const std::string& person) {
        return "<?xml version=\"1.0\"?>\n<!DOCTYPE IVS SYSTEM \"./config/ivs.dtd\">\n<IVS>\n"
               "<MessageHeader Header=\"Request\">\n<HeaderInfo>\n" +
               element("GenerateDate", between(request, "<GenerateDate>", "<").substr(0, 14)) + '\n' +
               element("Nonce", between(request, "<Nonce>", "<").substr(0, 27) + '=') + '\n' +
               element("RequestCert", base64(TestPki::hangul().certificate)) +
               "\n</HeaderInfo>\n</MessageHeader>\n<MessageType Type=\"" + type + "\">\n<RequestInfo>\n" +
               element("Destination", base64(TestPki::bob().certificate)) + '\n' + person +
               "</RequestInfo>\n</MessageType>\n</IVS>";
    };
    ASSERT_EQ(ask(), 0) << handle.error();
    EXPECT_EQ(handle.error(), "");
    EXPECT_EQ(request, expected("A1", ""));
    EXPECT_EQ(header,
              "POST /IVSReq HTTP/1.0\nContent-Type: application/IVS-query\nUser-Agent: IVSClient/1.0\n"
              "Host: 127.0.0.1:" +
                  port + "\nPort: " + port + "\nContent-Length: " + std::to_string(request.size()) +
                  "\nConnection: Close\nPragma: no-cache\n\n");

    ASSERT_EQ(ask(kIdn), 0) << handle.error();
    // The padding of this RSA encryption is random, so the cipher text is copied into the expected
    // request and then proved by decrypting it with the private key of the encryption certificate.
    const std::string cipher = between(request, "<CipherValue>", "<");
    const std::string space = "http://www.w3.org/2001/04/xmlenc#";
    EXPECT_EQ(request,
              expected("B1", "<PersonInfo>\n<EncryptedData Type = \"" + space + "Element xmlns=\"" + space +
                                 "\">\n<EncryptedMethod Algorithm = \"" + space + "#rsa-1_5\"/>\n<CipherData>\n" +
                                 element("CipherValue", cipher) +
                                 "\n</CipherData>\n</EncryptedData>\n</EncryptedMethod Algorithm>\n</PersonInfo>\n"));
    openssl.put("cipher", cipher);
    openssl.put("km", TestPki::aliceKm().key);
    openssl.run("base64 -d -A -in cipher -out block");
    EXPECT_EQ(openssl.run("pkeyutl -decrypt -inkey km -in block"), kIdn);
    EXPECT_FALSE(handle.logShows(kIdn));
    // One search for each certificate: the first check fetched the signing one, the second fetched
    // the encryption one and found the signing one in the cache.
    EXPECT_EQ(directory.searches(), 2);
}

TEST_F(ServicePeer, EveryCodeButZeroIsARefusal) {
    // 10009 and -1 share the status 2111, while the other four codes have one each.
    for (const auto& [code, status] :
         {std::pair{10001, 1525}, {20002, 1517}, {50006, 1500}, {10009, 2111}, {-1, 2111}, {20004, 3502}}) {
        refuseWith(code);
        EXPECT_EQ(ask(), status) << code;
    }
    // The service's own code and words go into the error text but not into the log.
    EXPECT_THAT(handle.log(), Not(HasSubstr("<ivs>")));
    EXPECT_EQ(handle.error(),
              "[LARK_CERT_VerifyByIVS] 주민(사업자)등록번호에 대한 인증서 소유자가 아닙니다. "
              "<ivs> respcode=20004,respdesc=no %s");
    // 4294967296 is 2 to the power of 32. Cut to 32 bits it would be 0, the code of success.
    for (const char* code : {"", "OK", "4294967296"}) {
        verdict = element("RespCode", code);
        expectMalformed("(RespCode)");
    }
    // A refusal has to carry a description. A success does not: the default verdict is the code 0
    // alone.
    verdict = element("RespCode", "10001");
    expectMalformed("(RespDesc)");
}

TEST_F(ServicePeer, BelievesNothingOutsideTheSignedElement) {
    ASSERT_EQ(ask(), 0);
    // Sends the answer accepted above once more, signature and all, with the new request's nonce
    // in front. The outer nonce fits, the signed one is that of the earlier request, and the
    // signed one must decide.
    afterSigning = [&, yes = response](auto&) { return element("Nonce", between(request, "<Nonce>", "<")) + yes; };
    expectMalformed("This is not a response message for the requested message.");

    // The text in front offers a closing tag, the right message type and the code 0. The signed
    // element behind it says 10001, and the status has to follow that.
    afterSigning = [](auto& text) { return "</IVS>MessageType Type=\"A1\"" + element("RespCode", "0") + text; };
    refuseWith(10001);
    EXPECT_EQ(ask(), LARK_ERR_CERT_REVOKED);
    // With no code in the signed element, the 0 in front must not be taken in its place.
    verdict = "";
    expectMalformed("(RespCode)");
    // Edited before signing, so that digest and signature hold and only the check of the type can
    // refuse. The verdict is still empty, which shows that the type is looked at before the code.
    beforeSigning = replacing("\"A1\"", "\"B1\"");
    expectMalformed("인증서 검증 결과 메시지가 아님");
}

TEST_F(ServicePeer, RefusesAnAlteredResponse) {
    // In the first row the code still reads as the number 0, so only the digest can tell that it
    // was changed. The others damage one tag each, and the detail has to name the part that can no
    // longer be found.
    const char* const cases[][3] = {
        {"<RespCode>0", "<RespCode>00", "변조되었음"},
        {"<Nonce>", "<Nonce a>", "(Nonce)"},
        {"</IVS>", "", "IVS를 가지고"},
        {"</DigestValue>", "", "(DigestValue)"},
        {"<SignatureValue>", "", "(SignatureValue)"},
        {"<X509Certificate>", "", "(X509Certificate)"},
    };
    for (const auto& [from, to, detail] : cases) {
        afterSigning = replacing(from, to);
        expectMalformed(detail);
    }
    // `!` is outside the base64 alphabet, so decoding fails before the signature is verified.
    afterSigning = replacing("<SignatureValue>", "<SignatureValue>!");
    EXPECT_EQ(ask(), LARK_ERR_BASE64_DECODE);

    afterSigning = std::identity();
    // Bob's key signs while Alice's certificate is sent: the digest fits and the signature does
    // not.
    signer.key = TestPki::bob().key;
    expectMalformed("서명값 검증 실패");
    // Now key and certificate belong together and the signature holds, but Bob's certificate is
    // not one that the directory publishes for the service.
    signer = TestPki::bob();
    EXPECT_EQ(ask(), LARK_ERR_IVS_UNTRUSTED_SIGNER);
}

TEST_F(ServicePeer, TheCacheFollowsTheDirectoryAndOutlivesIt) {
    // A certificate that did not sign the answer is planted in the cache. The check has to go on
    // to the directory, and what it finds there replaces the planted one.
    handle.workDir.put(signingCache(), TestPki::bob().certificate);
    ASSERT_EQ(ask(), 0);
    EXPECT_EQ(handle.workDir.get(signingCache()), signer.certificate);
    directory.stop();
    EXPECT_EQ(ask(), 0);
    // A certificate check has no use for the encryption certificate, so none was cached while the
    // directory still ran. The signing certificate is there, as the call before shows.
    EXPECT_EQ(ask(kIdn), LARK_ERR_IVS_NO_KM_CERT);
    EXPECT_THAT(handle.error(), HasSubstr("?usercertificate) - "));
}

TEST_F(ServicePeer, ACacheThatCannotBeWrittenFailsTheCheck) {
    // A directory in the place of the cache file makes the write fail whatever rights the test
    // runs with.
    std::filesystem::create_directories(handle.workDir.path(signingCache()));
    request.clear();
    EXPECT_EQ(ask(), LARK_ERR_CERT_WRITE);
    EXPECT_EQ(handle.error(), "[LARK_CERT_VerifyByIVS] 통합검증서버 인증서를 캐쉬에 저장하는데 실패하였습니다.");
    EXPECT_NE(request, "");

    // The signing certificate is needed only for the answer, so the request above had already gone
    // out. The encryption certificate is needed to build the request, so a failure here comes
    // before anything is sent.
    std::filesystem::create_directories(handle.workDir.path(cacheOf("IVS_KmCert.der")));
    request.clear();
    EXPECT_EQ(ask(kIdn), LARK_ERR_CERT_WRITE);
    EXPECT_EQ(request, "");
}

// Two services on one work directory: each answer is checked with the certificate of the service that the settings
// name, and each identification number is encrypted to that service's key, whatever the other left in the cache.
TEST_F(ServicePeer, EachServiceIsAnsweredForByItsOwnCertificates) {
    ASSERT_EQ(ask(kIdn), 0) << handle.error();
    const Identity first = signer;
    Slapd second;
    const Identity secondSigner = issueCertificate({.subject = "/C=KR/O=Larkspur/CN=Second IVS", .serial = "3001"});
    const Identity secondKm =
        issueCertificate({.subject = "/C=KR/O=Larkspur/CN=Second IVS",
                          .serial = "3002",
                          .extensions = userExtensions() + "keyUsage = critical,keyEncipherment\n"});
    second.publish(kEntry, "signCertificate", {secondSigner.certificate});
    second.publish(kEntry, "userCertificate", {secondKm.certificate});
    // From here the settings name the second service, while `signer` is still the first one's.
    otherDirectory = second.url(kEntry);

    EXPECT_EQ(ask(), LARK_ERR_IVS_UNTRUSTED_SIGNER) << "an answer of the first service's";
    signer = secondSigner;
    ASSERT_EQ(ask(kIdn), 0) << handle.error();
    openssl.put("cipher", between(request, "<CipherValue>", "<"));
    openssl.put("km", secondKm.key);
    openssl.run("base64 -d -A -in cipher -out block");
    EXPECT_EQ(openssl.run("pkeyutl -decrypt -inkey km -in block"), kIdn);
    EXPECT_EQ(handle.workDir.get(cacheOf("IVS_SignCert.der")), secondSigner.certificate);
    // The second service's certificates went into files of their own, and the first one's file is
    // as it was.
    EXPECT_EQ(handle.workDir.get(cacheOf("IVS_SignCert.der", directory.url(kEntry))), first.certificate);

    // Back to the first, whose directory is gone: its own cached certificate still stands for it alone, and an
    // answer of the second's sends the check to that directory for a newer one.
    otherDirectory.clear();
    directory.stop();
    EXPECT_EQ(ask(), LARK_ERR_IVS_NO_SIGN_CERT);
    signer = first;
    EXPECT_EQ(ask(), 0) << handle.error();
}

TEST_F(ServicePeer, SkipsCertificatesOutsideTheirValidity) {
    // One certificate ended in 2020 and the other begins in 2999. Each is put in the directory and
    // in the cache, so that neither source has one that can be used.
    for (const CertificateOrder& order : {CertificateOrder{.notAfter = "20200102000000Z"},
                                          {.notBefore = "29990101000000Z", .notAfter = "29991231000000Z"}}) {
        signer = issueCertificate(order);
        directory.publish(kEntry, "signCertificate", {signer.certificate});
        handle.workDir.put(signingCache(), signer.certificate);
        EXPECT_EQ(ask(), LARK_ERR_IVS_NO_SIGN_CERT);
        // The text ends with the search, where a directory that cannot be reached leaves ` - ` and
        // more after it.
        EXPECT_THAT(handle.error(), EndsWith("?signcertificate)"));
    }
}

TEST_F(ServicePeer, TrustedRootsKeepOutAnImpostorInTheDirectoryOrTheCache) {
    // While the handle has no trusted roots, the directory's word is enough: this certificate
    // serves for signing and for encryption, and the first check leaves it in the cache.
    signer = issueCertificate({.issuer = std::nullopt});
    directory.publish(kEntry, "signCertificate", {signer.certificate});
    directory.publish(kEntry, "userCertificate", {signer.certificate});
    ASSERT_EQ(ask(kIdn), 0) << handle.error();

    // The same certificate stood in the cache and was accepted a moment ago. Its refusal now shows
    // that cached certificates are held against the roots as well as those from the directory.
    ASSERT_EQ(LARK_CERT_AddTrustedCert(handle, In(TestPki::root().certificate)), 0);
    ASSERT_EQ(LARK_CERT_SetCaPubs(handle, In(testCaPubs())), 0);
    EXPECT_EQ(ask(), LARK_ERR_IVS_NO_SIGN_CERT);
    request.clear();
    EXPECT_EQ(ask(kIdn), LARK_ERR_IVS_NO_KM_CERT);
    EXPECT_EQ(request, "");

    // The impostor's certificate still comes first in the attribute and has to be passed over for
    // Alice's.
    directory.publish(kEntry, "signCertificate", {signer.certificate, TestPki::alice().certificate});
    signer = TestPki::alice();
    EXPECT_EQ(ask(), 0) << handle.error();
}

}  // namespace
}  // namespace Halyard::test
