#include "LarkApi/directory/LdapDirectory.h"

#include <gmock/gmock.h>

#include <atomic>

#include "LarkApi/Configuration.h"
#include "Platform/Ldap.h"
#include "Util/Format.h"
#include "support/Api.h"
#include "support/Der.h"
#include "support/TcpServer.h"
#include "support/TestPki.h"
#include "support/peers/Issuer.h"

#if defined(__linux__)
#include "support/PeakMemory.h"
#endif

// Against scripted servers, which say what no real one would. The messages are those of RFC 4511, 4.5.

namespace Halyard::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

ByteString octets(ByteView bytes) {
    return tlv(0x04, {bytes});
}

ByteString attribute(const char* name, std::initializer_list<ByteView> values) {
    ByteString set;
    for (const ByteView value : values) set += octets(value);
    return tlv(0x30, {octets(name), tlv(0x31, {set})});
}

ByteString entry(std::initializer_list<ByteView> attributes) {
    return tlv(0x64, {octets("c=KR"), tlv(0x30, attributes)});
}

ByteString done(u8 code = 0, ByteView referral = {}) {
    return tlv(0x65, {tlv(0x0A, {ByteView(&code, 1)}), octets(""), octets(""), referral});
}

ByteString receiveMessage(Connection& peer) {
    ByteString message = peer.receive(2);
    if (message.size() < 2) return message;
    size_t length = message[1];
    if (length >= 0x80) {
        const ByteString digits = peer.receive(length - 0x80);
        message += digits;
        length = 0;
        for (const u8 digit : digits) length = length << 8 | digit;
    }
    return message += peer.receive(length);
}

class LdapDirectory : public testing::Test {
protected:
    int fetchFrom(int port, const char* wanted = ldap_attribute::kCrl, const char* host = TcpServer::kHost) {
        return fetchByLdap({*handle, "Export"}, {.host = host, .port = port, .path = "cn=홍길동,c=KR"}, wanted, values);
    }

    /// Answers the search with these operations.
    TcpServer::Script answering(const std::vector<ByteString>& answers) {
        return [this, answers](Connection& peer) {
            request = receiveMessage(peer);
            for (const ByteString& answer : answers) peer.send(tlv(0x30, {derAt(request, {0}), answer}));
            peer.stall();
        };
    }

    int fetch(const std::vector<ByteString>& answers, const char* wanted = ldap_attribute::kCrl) {
        const TcpServer server(answering(answers));
        return fetchFrom(server.port(), wanted);
    }

    const Handle handle{"INFO"};
    ByteString request;
    std::vector<ByteString> values;
};

TEST_F(LdapDirectory, AsksForOneEntryInUtf8) {
    handle.configure("[LARK_OPTION]\nTIME_OUT=17");
    EXPECT_EQ(fetch({done()}), 6006);
    EXPECT_EQ(derContents(derAt(request, {1, 0})).text(), utf8Bytes(u8"cn=홍길동,c=KR"));
    EXPECT_EQ(derContents(derAt(request, {1, 1})), hex("00"));
    EXPECT_EQ(derContents(derAt(request, {1, 4})), hex("11"));
    EXPECT_EQ(derContents(derAt(request, {1, 7})),
              ByteString::concat({octets("certificaterevocationlist"), octets("authorityrevocationlist")}));
}

TEST_F(LdapDirectory, NeverTakesTheArlInPlaceOfTheCrl) {
    const ByteString arl = attribute("authorityRevocationList;binary", {"ARL"});
    ASSERT_EQ(fetch({entry({arl, attribute("certificateRevocationList;BINARY", {"CRL"})}), done()}), 0);
    EXPECT_THAT(values, ElementsAre(ByteView("CRL")));
    EXPECT_EQ(fetch({entry({arl, attribute("certificateRevocationList", {"NULL"})}), done()}), 6008);
    EXPECT_EQ(fetch({entry({arl, attribute("certificateRevocationList", {})}), done()}), 6007);
}

TEST_F(LdapDirectory, SkipsPlaceholders) {
    const ByteString list = attribute("cACertificate", {"", "NULL", "-----BEGIN", "NULLS", "a-----"});
    ASSERT_EQ(fetch({entry({list}), done()}, ldap_attribute::kCaCertificate), 0);
    EXPECT_THAT(values, ElementsAre(ByteView("NULLS"), ByteView("a-----")));
    // A value that is no certificate is logged by its length.
    EXPECT_THAT(handle.log(), HasSubstr("[3] cn=홍길동,c=KR (5)\n"));
    EXPECT_FALSE(handle.logShows("NULLS"));
}

TEST_F(LdapDirectory, ReadsALargeCrl) {
    const ByteString crl = ByteString::zeros(5'000'000);
    const Handle quiet;
    const TcpServer server(answering({entry({attribute("certificateRevocationList", {crl})}), done()}));
    ASSERT_EQ(
        fetchByLdap({*quiet, nullptr}, {.host = TcpServer::kHost, .port = server.port()}, ldap_attribute::kCrl, values),
        0);
    EXPECT_TRUE(values.at(0) == crl);
}

TEST_F(LdapDirectory, FollowsNoReferral) {
    constexpr u8 kReferral = 10;
    const TcpServer elsewhere([](Connection&) {});
    const std::string url = "ldap://127.0.0.1:" + std::to_string(elsewhere.port()) + "/c=KR";
    EXPECT_EQ(fetch({done(kReferral, tlv(0xA3, {octets(url)}))}), 6005);
    EXPECT_EQ(elsewhere.connections(), 0);
}

TEST_F(LdapDirectory, GivesUpOnABrokenServer) {
    handle.configure("[LARK_OPTION]\nTIME_OUT=1");
    EXPECT_EQ(fetch({}), 6005);
    EXPECT_EQ(fetch({entry({attribute("certificateRevocationList", {"CRL"})})}), 6005);
    for (const char* lastWords : {"", "30", "30 84 0001 0000 0201", "48545450 2F312E31"}) {
        const TcpServer server([&](Connection& peer) {
            receiveMessage(peer);
            peer.send(hex(lastWords));
        });
        EXPECT_EQ(fetchFrom(server.port()), 6005) << lastWords;
    }
}

#if defined(__linux__)
ByteString repeated(ByteView piece, size_t count) {
    ByteString all;
    all.reserve(piece.size() * count);
    for (size_t i = 0; i < count; ++i) all += piece;
    return all;
}

/// Whatever a server sends for one search, what the client holds stays within three times MAX_ANSWER_MB: many large
/// entries where a base search has one, many references, very many small entries, and one entry of very many values.
TEST_F(LdapDirectory, TheAnswerOfASearchIsBoundAsAWhole) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer keeps freed memory, so the peak says nothing of the library";
#endif
    constexpr size_t kMaxAnswer = size_t{16} << 20;
    PeakMemory peak;  // first, so that the large blocks below are mapped on their own
    const Handle quiet;
    quiet.configure("[LARK_OPTION]\nMAX_ANSWER_MB=16\nTIME_OUT=20");
    const ByteString crl(std::string(size_t{12} << 20, 'Z'));
    const ByteString large = entry({attribute("certificateRevocationList", {crl})});
    const ByteString small = entry({attribute("certificateRevocationList", {std::string(60, 'Z')})});
    const ByteString reference = tlv(0x73, {octets("ldap://h/" + std::string(100'000, 'a'))});
    const ByteString manyValues = tlv(
        0x64,
        {octets("c=KR"),
         tlv(0x30, {tlv(0x30, {octets("certificateRevocationList"), tlv(0x31, {repeated(octets("a"), 4'000'000)})})})});
    const struct {
        const char* what;
        ByteString operation;
        size_t count;
        int status;
    } cases[] = {
        {"one entry of 12 MiB", large, 1, LARK_OK},
        {"10 entries of 12 MiB", large, 10, LARK_ERR_LDAP_SEARCH},
        {"600 references of 100 kB", reference, 600, LARK_ERR_LDAP_SEARCH},
        {"1,000,000 entries of 60 bytes", small, 1'000'000, LARK_ERR_LDAP_SEARCH},
        {"an entry of 4,000,000 values", manyValues, 1, LARK_ERR_LDAP_SEARCH},
    };
    for (const auto& [what, operation, count, status] : cases) {
        // The first request of a connection has message ID 1 (RFC 4511, 4.1.1.1). The answer is made before the
        // peak is measured, as the server's part.
        ByteString answer = repeated(tlv(0x30, {derInteger(1), operation}), count);
        answer += tlv(0x30, {derInteger(1), done()});
        const TcpServer server([&](Connection& peer) {
            receiveMessage(peer);
            peer.send(answer);
            peer.stall();
        });
        values.clear();
        malloc_trim(0);
        peak.start();
        EXPECT_EQ(fetchByLdap({*quiet, nullptr}, {.host = TcpServer::kHost, .port = server.port()},
                              ldap_attribute::kCrl, values),
                  status)
            << what;
        const double times = peak.timesOf(kMaxAnswer);

        EXPECT_LE(times, 3.0) << what;
        std::printf("%s: peak %.2f times MAX_ANSWER_MB\n", what, times);
    }
}

ByteString message(ByteView operation, u8 id = 1) {
    return tlv(0x30, {derInteger(id), operation});
}

/// An entry of a CRL of 1 MiB, padded with an ARL so that its message, with the search's end after it, takes `octets`
/// in all.
ByteString entryFilling(size_t octets) {
    const auto answer = [](size_t padding) {
        return message(entry({attribute("certificateRevocationList", {std::string(size_t{1} << 20, 'Z')}),
                              attribute("authorityRevocationList", {std::string(padding, 'A')})}));
    };
    const size_t framing = answer(1000).size() - 1000 + message(done()).size();
    return answer(octets - framing);
}

/// At its edges the budget of one search is spent, never "no limit": what is left after an exact fill is 0, a message
/// one octet past it is refused, and a large message after it is refused as its length arrives. Every message of the
/// answer counts its length, of whatever kind and message ID, so none of the kinds below passes uncounted; what the
/// client holds stays within three times MAX_ANSWER_MB.
TEST_F(LdapDirectory, TheBudgetOfAnAnswerHoldsAtItsEdges) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool kPeakTells = false;  // the sanitizer keeps freed memory, so the peak says nothing of the library
#else
    constexpr bool kPeakTells = true;
#endif
    constexpr size_t kMaxAnswer = size_t{1} << 20;
    // MAX_ANSWER_MB and the allowance for the names and lengths around one value of that length.
    constexpr size_t kBudget = kMaxAnswer + platform::AnswerBudget::kAllowance;
    PeakMemory peak;
    const Handle quiet;
    quiet.configure("[LARK_OPTION]\nMAX_ANSWER_MB=1\nTIME_OUT=20");
    fetch({done()});  // the client library sets itself up once, with memory of its own
    const ByteString large = message(entry({attribute("certificateRevocationList", {std::string(8 << 20, 'Z')})}));
    const ByteString reference = message(tlv(0x73, {octets("ldap://h/" + std::string(1000, 'a'))}));
    // An entry and a reference that leave `left` of the budget.
    const auto fillingUpTo = [&](size_t left) {
        return ByteString::concat(
            {entryFilling(kBudget - left - reference.size() + message(done()).size()), reference});
    };
    const auto many = [](const ByteString& one, size_t total) { return repeated(one, total / one.size() + 1); };
    const ByteString bareEntry = message(tlv(0x64, {octets("cn=" + std::string(1000, 'x')), tlv(0x30, {})}));
    const ByteString otherId = message(entry({attribute("certificateRevocationList", {std::string(1000, 'Z')})}), 7);
    const ByteString intermediate =
        message(tlv(0x79, {tlv(0x80, {ByteView("1.2.3")}), tlv(0x81, {ByteView(std::string(1000, 'i'))})}));
    const ByteString unsolicited = message(tlv(0x78, {tlv(0x0A, {hex("00")}), octets(""), octets("")}), 0);
    const struct {
        const char* what;
        ByteString answer;  // before the search's end
        int status;
    } cases[] = {
        {"an entry and the end that fill the budget exactly", entryFilling(kBudget), LARK_OK},
        {"an entry and the end one octet past the budget", entryFilling(kBudget + 1), LARK_ERR_LDAP_SEARCH},
        {"0 left, then 8 MiB", ByteString::concat({fillingUpTo(0), large}), LARK_ERR_LDAP_SEARCH},
        {"1 left, then 8 MiB", ByteString::concat({fillingUpTo(1), large}), LARK_ERR_LDAP_SEARCH},
        {"8 MiB of entries without attributes", many(bareEntry, 8 << 20), LARK_ERR_LDAP_SEARCH},
        {"8 MiB of entries of another message ID", many(otherId, 8 << 20), LARK_ERR_LDAP_SEARCH},
        {"8 MiB of intermediate responses", many(intermediate, 8 << 20), LARK_ERR_LDAP_SEARCH},
        {"8 MiB of unsolicited notifications", many(unsolicited, 8 << 20), LARK_ERR_LDAP_SEARCH},
        {"8 MiB of references", many(reference, 8 << 20), LARK_ERR_LDAP_SEARCH},
    };
    for (const auto& [what, operations, status] : cases) {
        const ByteString answer = ByteString::concat({operations, message(done())});
        const TcpServer server([&](Connection& peer) {
            receiveMessage(peer);
            peer.send(answer);
            peer.stall();
        });
        values.clear();
        malloc_trim(0);
        peak.start();
        EXPECT_EQ(fetchByLdap({*quiet, nullptr}, {.host = TcpServer::kHost, .port = server.port()},
                              ldap_attribute::kCrl, values),
                  status)
            << what << quiet.error();
        const double times = peak.timesOf(kMaxAnswer);
        if (status != LARK_OK) {
            EXPECT_THAT(quiet.error(), HasSubstr("errcode=0x4,")) << what;
        }
        if (kPeakTells) {
            EXPECT_LE(times, 3.0) << what;
        }
        std::printf("%s (%zu octets): peak %.2f times MAX_ANSWER_MB\n", what, answer.size(), times);
    }
}

/// A verification whose six issuers are each answered with 60 MiB of junk beside the CA certificate, at the default
/// MAX_ANSWER_MB: the first answer is kept, which leaves too little for the second, and the path is not built; what the
/// call holds stays within three times MAX_ANSWER_MB, where keeping every answer would take six times.
TEST(LdapDirectoryPeak, SixIssuersAnsweringJunkShareOneBudget) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer keeps freed memory, so the peak says nothing of the library";
#endif
    constexpr size_t kMaxAnswer = size_t{64} << 20;
    // Made before the peak is measured, as the client's first search of a session has message ID 1.
    std::vector<ByteString> answers;
    std::atomic<size_t> asked = 0;
    const TcpServer server([&](Connection& peer) {
        receiveMessage(peer);
        const size_t level = asked++;
        if (level < answers.size()) peer.send(answers[level]);
        peer.send(message(done()));
        peer.stall();
    });
    const std::string points = "crlDistributionPoints = URI:ldap://" + std::string(TcpServer::kHost) + ":" +
                               std::to_string(server.port()) + "/\n";
    // Level 6 is issued by the trusted root, each level below by the one above, the certificate by level 1.
    std::optional<Identity> above = TestPki::root();
    std::vector<Identity> levels;
    for (int level = 6; level >= 1; --level) {
        levels.insert(levels.begin(), issueCertificate({.subject = "/C=KR/O=Larkspur/CN=Level " + std::to_string(level),
                                                        .issuer = above,
                                                        .key = TestPki::ca().key,
                                                        .serial = formatText("%02X", 0x30 + level),
                                                        .extensions = caExtensions() + points}));
        above = levels.front();
    }
    const ByteString junk(std::string(60 << 20, 'J'));
    for (const Identity& level : levels) {
        answers.push_back(message(entry({attribute("cACertificate", {junk, level.certificate})})));
    }
    const ByteString user =
        issueCertificate({.issuer = levels.front(), .extensions = userExtensions() + points}).certificate;

    const Handle handle;
    handle.configure("[LARK_OPTION]\nTIME_OUT=30");
    ASSERT_EQ(LARK_CERT_AddTrustedCert(handle, In(TestPki::root().certificate)), LARK_OK);
    malloc_trim(0);
    const PeakMemory peak;
    const int status = LARK_CERT_Verify(handle, In(user), LARK_CERT_TYPE_ANY, nullptr, 0, nullptr, nullptr);
    const double times = peak.timesOf(kMaxAnswer);
    EXPECT_NE(status, LARK_OK);
    EXPECT_EQ(asked, 2u) << handle.error();
    EXPECT_THAT(handle.error(), HasSubstr("errcode=0x4,"));
    EXPECT_LE(times, 3.0);
    std::printf("six issuers of 60 MiB of junk each: status %d after %zu searches, peak %.2f times MAX_ANSWER_MB\n",
                status, asked.load(), times);
}

#endif  // the peak of resident memory is read from Linux's /proc

/// Within one verification or one climb to a root, every answer that is kept counts against one MAX_ANSWER_MB: the
/// first of two answers of 600 kB is taken, the second finds 400 kB left and is refused, and once nothing is left even
/// the smallest value is. Outside such a scope each fetch has a MAX_ANSWER_MB of its own.
TEST_F(LdapDirectory, TheAnswersOfOneVerificationShareOneBudget) {
    handle.configure("[LARK_OPTION]\nMAX_ANSWER_MB=1\nTIME_OUT=10");
    const ByteString crl(std::string(600'000, 'Z'));
    const auto fetchOf = [&](ByteView value) {
        return fetch({entry({attribute("certificateRevocationList", {value})}), done()});
    };
    EXPECT_EQ(fetchOf(crl), LARK_OK);
    EXPECT_EQ(fetchOf(crl), LARK_OK);
    {
        const SharedAnswerBudget verification(*handle);
        EXPECT_EQ(fetchOf(crl), LARK_OK);
        {
            const SharedAnswerBudget inner(*handle);  // the outermost one counts
            EXPECT_EQ(fetchOf(crl), LARK_ERR_LDAP_SEARCH);
            EXPECT_THAT(handle.error(), HasSubstr("errcode=0x4,"));
        }
        EXPECT_EQ(fetchOf(ByteString(std::string((1 << 20) - 600'000, 'Z'))), LARK_OK);
        EXPECT_EQ(fetchOf("Z"), LARK_ERR_LDAP_SEARCH);
    }
    EXPECT_EQ(fetchOf(crl), LARK_OK);
}

TEST_F(LdapDirectory, NamesTheServerThatCannotBeReached) {
    const int port = unusedPort();
    EXPECT_EQ(fetchFrom(port, "cn"), 6005);
    EXPECT_THAT(handle.error(), StartsWith("[Export] 접속 정보 : ldap://127.0.0.1:" + std::to_string(port) +
                                           "/cn=홍길동,c=KR?cn - LDAP 함수 ldap_search_s 실패 <ldaplib> errcode=0x"));
    EXPECT_EQ(fetchFrom(389, "cn", ""), 6002);
    EXPECT_THAT(handle.log(), HasSubstr("[Export][6002] LDAP 함수 ldap_init 실패\n"));
}

}  // namespace
}  // namespace Halyard::test
