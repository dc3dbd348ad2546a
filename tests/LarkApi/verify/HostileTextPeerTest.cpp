// Names, addresses and answers from outside that carry control characters: the log and the messages write them out,
// so that none of them starts a line of its own or steers the terminal that shows it.

#include <gmock/gmock.h>

#include "LarkApi/verify/Verifier.h"
#include "support/Der.h"
#include "support/HttpServer.h"
#include "support/peers/Issuer.h"

namespace Halyard::test {
namespace {

using testing::HasSubstr;
using testing::Not;

/// A line that another party would like the log to show as the library's, and a terminal's clear-screen and title.
constexpr char kForgedLine[] = "\n[2026-12-29 04:00:00][1:1][INFO] FORGED";
constexpr char kForgedPair[] = "\r\n[2026-12-29 04:00:00][1:1][INFO] FORGED";
constexpr char kTerminal[] = "\x1b[2J\x1b]0;owned\x07";
constexpr char kForgedShown[] = "[2026-12-29 04:00:00][1:1][INFO] FORGED";

/// cRLDistributionPoints with one fullName URI (RFC 5280, 4.2.1.13), as an x509v3_config line.
std::string distributionPoint(std::string_view url) {
    const ByteString value = tlv(0x30, {tlv(0x30, {tlv(0xA0, {tlv(0xA0, {tlv(0x86, {ByteView(url)})})})})});
    std::string line = "crlDistributionPoints = DER";
    const std::string digits(value.toHex().text());
    for (size_t at = 0; at < digits.size(); at += 2) line += ":" + digits.substr(at, 2);
    return line + '\n';
}

/// Whether a line of `text`, as a terminal shows it, begins as the forged one does.
bool hasForgedLine(std::string_view text) {
    for (size_t start = 0;; start = text.find('\n', start) + 1) {
        if (text.substr(start).starts_with("[2026-12-29 04:00:00]")) return true;
        if (text.find('\n', start) == std::string_view::npos) return false;
    }
}

TEST(HostileText, IsWrittenOutInTheLogsAndTheMessages) {
    const HttpServer server([](const HttpRequest&) {
        return ByteString(std::string("HTTP/1.1 200 OK\r\nX-Note: a") + kForgedLine + kTerminal +
                          "\r\nContent-Length: 3\r\n\r\nabc");
    });
    const std::string subject = std::string("/C=KR/O=Larkspur/CN=Sub CA") + kForgedPair + kTerminal;
    const Identity hostileCa = issueCertificate(
        {.subject = subject, .issuer = TestPki::ca(), .key = TestPki::alice().key, .extensions = caExtensions()});
    const auto user = [&](const std::string& extensions) {
        return issueCertificate({.issuer = hostileCa, .extensions = userExtensions() + extensions}).certificate;
    };
    const std::string shown = std::string("\\r\\n") + kForgedShown + "\\x1b[2J\\x1b]0;owned\\x07";
    const struct {
        const char* name;
        ByteString cert;
        bool isKnown;  // whether the hostile CA is in the list of CA certificates
        int status;
        bool isExamined;  // whether the text is in an EXAM line too
        std::string logShows;
        std::string errorShows;
    } cases[] = {
        {"issuer's name", user(""), false, LARK_ERR_NO_DIRECTORY_URL, true, shown, shown},
        {"distribution point", user(distributionPoint(std::string("http://127.0.0.1:1/x") + kForgedPair + kTerminal)),
         true, LARK_ERR_CRL_FETCH, true, shown, shown},
        // The header is logged as it came, at INFO.
        {"server's header", user(distributionPoint(server.url("/crl"))), true, LARK_ERR_CRL_FETCH, false,
         "Header\r\nHTTP/1.1 200 OK\\r\\nX-Note: a\\n[2026-12-29 04:00:00][1:1][INFO] FORGED\\x1b[2J\\x1b]0;owned\\x07",
         ""},
    };
    for (const char* level : {"DEBUG", "EXAM"}) {
        for (const auto& row : cases) {
            SCOPED_TRACE(testing::Message() << row.name << " at " << level);
            const Verifier verifier(TestPki::root().certificate, level);
            verifier.setRange(LARK_RANGE_FULL, LARK_CHECK_CRL);
            if (row.isKnown)
                verifier.setCaPubs(
                    caPubsOf({TestPki::root().certificate, TestPki::ca().certificate, hostileCa.certificate}));
            EXPECT_EQ(verifier.verify(row.cert), row.status);
            const std::string log = verifier.log();
            const std::string error = verifier.error();
            for (const std::string& text : {log, error}) {
                EXPECT_FALSE(hasForgedLine(text));
                EXPECT_EQ(text.find_first_of("\x1b\x07"), std::string::npos);
            }
            if (row.isExamined || level == std::string("DEBUG")) {
                EXPECT_THAT(log, HasSubstr(row.logShows));
            }
            EXPECT_THAT(error, HasSubstr(row.errorShows));
            // The report of a CRL fetch keeps the library's own line ends, in the message and in the log.
            EXPECT_EQ(error.ends_with(")\r\n"), row.status == LARK_ERR_CRL_FETCH) << error;
            EXPECT_EQ(log.find(")\r\n") != std::string::npos, row.status == LARK_ERR_CRL_FETCH);
        }
    }
}

}  // namespace
}  // namespace Halyard::test
