#include <gmock/gmock.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "LarkApi/directory/HttpDirectory.h"
#include "LarkApi/directory/LdapDirectory.h"
#include "Platform/Socket.h"
#include "Util/Base64.h"
#include "Util/Format.h"
#include "support/Api.h"
#include "support/Der.h"
#include "support/HttpServer.h"
#include "support/PeakMemory.h"
#include "support/PrivateHosts.h"
#include "support/TcpServer.h"
#include "support/TestPki.h"
#include "support/peers/Issuer.h"
#include "support/peers/Slapd.h"

namespace Halyard::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::EndsWith;

class SlapdPeer : public testing::Test {
protected:
    int fetch(const std::string& dn, const char* attribute) {
        const ApiCall call(*handle, "Export");
        DirectoryUrl url;
        EXPECT_EQ(splitDirectoryURL(call, directory.url(dn), url), 0);
        return fetchByLdap(call, url, attribute, values);
    }

    const Handle handle;
    Slapd directory;
    std::vector<ByteString> values;
};

TEST_F(SlapdPeer, ReadsEveryCertificateUnderAHangulName) {
    const std::vector published{TestPki::ca().certificate, TestPki::root().certificate, TestPki::bob().certificate};
    directory.publish(utf8Bytes(u8"cn=똠방 각하,o=Larkspur,c=KR"), "cACertificate", published);
    ASSERT_EQ(fetch("cn=똠방 각하,o=Larkspur,c=KR", ldap_attribute::kCaCertificate), 0) << handle.error();
    EXPECT_EQ(values, published);
    EXPECT_EQ(fetch("cn=똠방 각하,o=Larkspur,c=KR", "2.5.4.37"), 0);
    EXPECT_EQ(directory.searches(), 2);
}

TEST_F(SlapdPeer, GivesTheArlOnlyWhileThereIsNoCrl) {
    directory.publish("cn=CA,c=KR", "authorityRevocationList", {TestPki::rootCrl()});
    ASSERT_EQ(fetch("cn=CA,c=KR", ldap_attribute::kCrl), 0);
    EXPECT_THAT(values, ElementsAre(TestPki::rootCrl()));
    directory.publish("cn=CA,c=KR", "certificateRevocationList", {TestPki::caCrl()});
    ASSERT_EQ(fetch("cn=CA,c=KR", ldap_attribute::kCrl), 0);
    EXPECT_THAT(values, ElementsAre(TestPki::caCrl()));
}

TEST_F(SlapdPeer, TellsWhatIsMissing) {
    directory.publish("cn=CTL,c=KR", "certificateTrustList", {ByteString("NULL"), ByteString("-----BEGIN")});
    EXPECT_EQ(fetch("cn=CTL,c=KR", ldap_attribute::kTrustList), 6008);
    EXPECT_EQ(handle.error(), "[Export] 접속 정보 : " + directory.url("cn=CTL,c=KR?certificatetrustlist") +
                                  " - 해당 위치에 게시된 데이터가 없습니다.");
    EXPECT_EQ(fetch("cn=CTL,c=KR", ldap_attribute::kDeltaCrl), 6008);
    EXPECT_THAT(handle.error(), EndsWith(" - 찾고자 하는 데이터가 해당 엔트리에 존재하지 않습니다."));
    EXPECT_EQ(fetch("cn=Nobody,c=KR", ldap_attribute::kCrl), 6005);
    EXPECT_THAT(handle.error(), EndsWith(" - LDAP 함수 ldap_search_s 실패 <ldaplib> errcode=0x20,msg=No such object"));
}

/// Not for Wine, whose stand-in for the Windows LDAP client waits for the rest of a message without limit.
TEST(DirectoryPeer, TheTimeOutBoundsAHalfSentLdapMessage) {
    const Handle handle;
    handle.configure("[LARK_OPTION]\nTIME_OUT=1");
    for (const char* start : {"30", "30 84 0001 0000 0201", "48545450 2F312E31"}) {
        const TcpServer server([&](Connection& peer) {
            peer.send(hex(start));
            peer.stall();
        });
        const DirectoryUrl url{.host = TcpServer::kHost, .port = server.port()};
        std::vector<ByteString> values;
        EXPECT_EQ(fetchByLdap({*handle, nullptr}, url, ldap_attribute::kCrl, values), 6005) << start;
    }
}

/// A server whose SearchResultEntry for message 1 (RFC 4511, 4.1.1) comes a byte at a time, each well within the
/// time-out, the whole far beyond it.
TEST(DirectoryPeer, TheTimeOutBoundsATricklingLdapAnswer) {
    const Handle handle;
    handle.configure("[LARK_OPTION]\nTIME_OUT=2");
    const TcpServer server([](Connection& peer) {
        const ByteString start = peer.receive(2);
        peer.receive(start[1] < 0x80 ? start[1] : 0);
        const ByteString value = ByteString::zeros(4096);
        const ByteString attribute =
            tlv(0x30, {tlv(0x04, {"certificateRevocationList"}), tlv(0x31, {tlv(0x04, {value})})});
        peer.trickle(tlv(0x30, {derInteger(1), tlv(0x64, {tlv(0x04, {"cn=CA"}), tlv(0x30, {attribute})})}), 100ms);
    });
    const std::string url = std::string("ldap://") + TcpServer::kHost + ':' + std::to_string(server.port()) + "/cn=CA";
    Out data;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LARK_DIRX_GetDataByURL(handle, LARK_DATA_CRL, url.c_str(), data), LARK_ERR_LDAP_SEARCH);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, 3s);
    std::printf("ended after %.2f s with a time-out of 2 s\n", std::chrono::duration<double>(took).count());
}

/// Linux drops the connection requests to a listener whose queue is full, as a firewall would.
TEST(DirectoryPeer, TheTimeOutBoundsConnecting) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    const int port = unusedPort();
    const sockaddr_in address{AF_INET, htons(static_cast<u16>(port)), {htonl(INADDR_LOOPBACK)}};
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    ASSERT_TRUE(isListening(port));

    const Handle handle;
    handle.configure("[LARK_OPTION]\nTIME_OUT=1");
    const DirectoryUrl url{.host = TcpServer::kHost, .port = port};
    ByteString der;
    std::vector<ByteString> values;
    alarm(60);  // ends the program long before the system would give up
    EXPECT_EQ(fetchByHttp({*handle, nullptr}, url, der), 6011);
    EXPECT_THAT(handle.error(), EndsWith("(<socketlib> fnc=connect,code=0x6e)"));
    EXPECT_EQ(fetchByLdap({*handle, nullptr}, url, ldap_attribute::kCrl, values), 6005);
    alarm(0);
    close(listener);
}

/// A listener whose queue is full, at `address` on `port`: Linux drops every further connection request to it.
class Blackhole {
public:
    Blackhole(const char* address, int port) {
        sockaddr_in at{AF_INET, htons(static_cast<u16>(port)), {inet_addr(address)}};
        if (bind(m_listener, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 || listen(m_listener, 0) != 0 ||
            connect(m_queued, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
            throw std::runtime_error(std::string("no listener at ") + address);
        }
    }
    Blackhole(const Blackhole&) = delete;
    Blackhole& operator=(const Blackhole&) = delete;
    ~Blackhole() {
        close(m_queued);
        close(m_listener);
    }

private:
    int m_listener = socket(AF_INET, SOCK_STREAM, 0);
    int m_queued = socket(AF_INET, SOCK_STREAM, 0);
};

/// Every address of a name is tried under the one deadline, as the directory's connection is made: a name of five
/// addresses that all drop the request, given as the resolver gives them, holds a connection for the time-out once,
/// where five time-outs of their own would take five times as long. The LDAP client is handed the connection that is
/// made, so that it never tries the addresses again with time-outs of its own.
TEST(DirectoryPeer, AllAddressesOfANameShareOneDeadline) {
    const int port = unusedPort();
    std::vector<std::unique_ptr<Blackhole>> silent;
    std::vector<platform::Ipv4Address> addresses;
    for (const char* address : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"}) {
        silent.push_back(std::make_unique<Blackhole>(address, port));
        addresses.push_back(inet_addr(address));
    }
    alarm(60);
    platform::Socket socket;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NE(socket.connectToAny(addresses, static_cast<u16>(port), platform::Deadline::after(2)), 0);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 1900ms);
    EXPECT_LT(took, 3s);
    std::printf("five silent addresses: %.2f s with a time-out of 2 s\n", std::chrono::duration<double>(took).count());

    // The first address that answers is taken, in the time that is left.
    const TcpServer server([](Connection& peer) { peer.stall(); });
    EXPECT_EQ(
        socket.connectToAny({inet_addr("127.0.0.2")}, static_cast<u16>(server.port()), platform::Deadline::after(2)),
        ECONNREFUSED);
    EXPECT_EQ(socket.connectToAny({inet_addr("127.0.0.2"), inet_addr(TcpServer::kHost)},
                                  static_cast<u16>(server.port()), platform::Deadline::after(2)),
              0);
    alarm(0);

    // Through the directory, a silent address holds a fetch for the time-out once.
    const Handle handle;
    handle.configure("[LARK_OPTION]\nTIME_OUT=2");
    std::vector<ByteString> values;
    const auto fetchStart = std::chrono::steady_clock::now();
    EXPECT_EQ(fetchByLdap({*handle, nullptr}, {.host = "127.0.0.3", .port = port}, ldap_attribute::kCrl, values), 6005);
    EXPECT_LT(std::chrono::steady_clock::now() - fetchStart, 3s);

    // A name that the resolver gives as the five silent addresses, as the files backend of the name service gives every
    // address of the lines that name it (RFC 6761, 6.2 keeps .test for such names), holds each export that fetches from
    // it for one time-out. The child process that sees these hosts keeps the silent listeners open.
    constexpr const char* kName = "five.larkspur.test";
    std::string hosts = "127.0.0.1 localhost\n";
    for (const char* address : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"}) {
        hosts += std::string(address) + ' ' + kName + '\n';
    }
    const std::string at = std::string(kName) + ':' + std::to_string(port);
    const std::string ldapUrl = "ldap://" + at + "/cn=CA";
    const std::string httpUrl = "http://" + at + "/ca.crl";
    const auto issuedNaming = [&](const std::string& url) {
        const std::string points = "crlDistributionPoints = URI:" + url + "\n";
        return issueCertificate({.issuer = TestPki::root(), .extensions = userExtensions() + points}).certificate;
    };
    const ByteString byLdap = issuedNaming(ldapUrl);
    const ByteString byHttp = issuedNaming(httpUrl);
    const std::string outcome = runWithHosts(hosts, [&] {
        std::vector<platform::Ipv4Address> resolved;
        ASSERT_EQ(platform::Socket::resolveAll(kName, resolved), 0);
        EXPECT_THAT(resolved, testing::UnorderedElementsAreArray(addresses));
        const struct {
            const char* name;
            std::function<int(const Handle&)> call;
            int status;
        } cases[] = {
            {"LDAP URL",
             [&](const Handle& h) { return LARK_DIRX_GetDataByURL(h, LARK_DATA_CRL, ldapUrl.c_str(), Out()); },
             LARK_ERR_LDAP_SEARCH},
            {"HTTP URL",
             [&](const Handle& h) { return LARK_DIRX_GetDataByURL(h, LARK_DATA_CRL, httpUrl.c_str(), Out()); },
             LARK_ERR_HTTP_CONNECT},
            {"LDAP distribution point",
             [&](const Handle& h) {
                 return LARK_CERT_Verify(h, In(byLdap), LARK_CERT_TYPE_ANY, nullptr, 0, nullptr, nullptr);
             },
             LARK_ERR_CRL_FETCH},
            {"HTTP distribution point",
             [&](const Handle& h) {
                 return LARK_CERT_Verify(h, In(byHttp), LARK_CERT_TYPE_ANY, nullptr, 0, nullptr, nullptr);
             },
             LARK_ERR_CRL_FETCH},
        };
        // Side by side, each with a handle of its own, so that the whole takes one time-out.
        std::vector<std::thread> calls;
        for (const auto& each : cases) {
            calls.emplace_back([&each, kName] {
                const auto& [name, call, status] = each;
                SCOPED_TRACE(name);
                const Handle fresh;
                fresh.configure("[LARK_OPTION]\nTIME_OUT=2");
                ASSERT_EQ(LARK_CERT_AddTrustedCert(fresh, In(TestPki::root().certificate)), LARK_OK);
                // Given the issuer, the verification fetches only the CRL.
                ASSERT_EQ(LARK_CERT_SetCaPubs(fresh, In(tlv(0x30, {TestPki::root().certificate}))), LARK_OK);
                const auto callStart = std::chrono::steady_clock::now();
                EXPECT_EQ(call(fresh), status) << fresh.error();
                const auto callTook = std::chrono::steady_clock::now() - callStart;
                EXPECT_GE(callTook, 1900ms) << fresh.error();
                EXPECT_LT(callTook, 3s) << fresh.error();
                std::printf("%s naming %s: %.2f s with a time-out of 2 s\n", name, kName,
                            std::chrono::duration<double>(callTook).count());
            });
        }
        for (std::thread& call : calls) call.join();
    });
    if (outcome.starts_with(kNoPrivateHosts)) GTEST_SKIP() << outcome;
    EXPECT_EQ(outcome, "");
}

/// Every answer that one call keeps counts against one MAX_ANSWER_MB, whatever the export: a CRL check keeps its
/// issuer's certificate, found in the directory, and then fetches the CRL. Each of them is 600 kB, as slapd serves
/// them: under MAX_ANSWER_MB=1 the CRL finds less than that left and is refused, under 2 both fit, and so does either
/// alone under 1, each in a call of its own.
TEST_F(SlapdPeer, TheAnswersOfOneCallShareOneBudget) {
    constexpr size_t kPadding = 600'000;
    const auto hexOf = [](ByteView der) {
        std::string digits;
        for (const u8 octet : der) digits += formatText("%02X", octet);
        return digits;
    };
    const auto padding = [&](const char* oid) {
        return std::string(oid) + " = DER:" + hexOf(tlv(0x04, {ByteView(std::string(kPadding, 'P'))})) + "\n";
    };
    const std::string dn = "cn=Padded Root,o=Larkspur,c=KR";
    const Identity root = issueCertificate({.subject = "/C=KR/O=Larkspur/CN=Padded Root",
                                            .issuer = std::nullopt,
                                            .key = TestPki::root().key,
                                            .extensions = caExtensions() + padding("1.2.3.4")});
    // As DER, since the configuration of the issuer would split the URI at its commas.
    const ByteString point =
        tlv(0x30, {tlv(0x30, {tlv(0xA0, {tlv(0xA0, {tlv(0x86, {ByteView(directory.url(dn))})})})})});
    const std::string points = "2.5.29.31 = DER:" + hexOf(point) + "\n";
    const ByteString user = issueCertificate({.issuer = root, .extensions = userExtensions() + points}).certificate;
    const ByteString crl =
        issueCrl({.issuer = root, .extensions = "authorityKeyIdentifier = keyid\n" + padding("1.2.3.5")});
    ASSERT_GT(root.certificate.size(), kPadding);
    ASSERT_GT(crl.size(), kPadding);
    directory.publish(dn, "cACertificate", {root.certificate});
    directory.publish(dn, "certificateRevocationList", {crl});
    const auto check = [&](const char* maxAnswer) {
        const Handle fresh;  // nothing cached
        fresh.configure(std::string("[LARK_OPTION]\nTIME_OUT=10\nMAX_ANSWER_MB=") + maxAnswer);
        char date[LARK_REVOCATION_DATE_SIZE] = "";
        int reason = 0;
        const int status = LARK_CERT_CheckStatByCRL(fresh, In(user), date, &reason);
        return std::pair{status, fresh.error()};
    };
    EXPECT_EQ(check("2").first, LARK_OK) << check("2").second;
    const auto [status, error] = check("1");
    EXPECT_EQ(status, LARK_ERR_CRL_FETCH) << error;
    EXPECT_THAT(error, testing::HasSubstr("errcode=0x4,"));

    const Handle small;
    small.configure("[LARK_OPTION]\nTIME_OUT=10\nMAX_ANSWER_MB=1");
    Out fetched;
    EXPECT_EQ(LARK_DIRX_GetDataByURL(small, LARK_DATA_CA_CERT, directory.url(dn).c_str(), fetched), LARK_OK)
        << small.error();
    EXPECT_EQ(LARK_DIRX_GetDataByURL(small, LARK_DATA_CRL, directory.url(dn).c_str(), fetched), LARK_OK)
        << small.error();
}

/// The issuers of certificates that name this directory in their CRL distribution points, as a network attacker or a
/// CA would name them, and the base that the directory is asked for, which it logs with its specials in hexadecimal.
TEST_F(SlapdPeer, AnIssuerNameIsAskedForAsTheOneEntryItNames) {
    const auto bearer = [&](const std::string& commonName) {
        return issueCertificate({.subject = "/C=KR/O=Larkspur/CN=" + commonName,
                                 .issuer = std::nullopt,
                                 .key = TestPki::root().key,
                                 .extensions = caExtensions()});
    };
    const auto asked = [&](const Identity& issuer) {
        const std::string points = "crlDistributionPoints = URI:" + directory.url() + "\n";
        const ByteString user =
            issueCertificate({.issuer = issuer, .extensions = userExtensions() + points}).certificate;
        Out root;
        const int status = LARK_UTIL_GetRootCert(handle, In(user), root);
        return std::pair{status, root.copy()};
    };

    const std::pair<std::string, std::string> crafted[] = {
        {"a,o=Injected", "cn=a\\2Co\\3DInjected,o=Larkspur,c=KR"},
        {"a+ou=X", "cn=a\\2Bou\\3DX,o=Larkspur,c=KR"},
        {"back\\slash", "cn=back\\5Cslash,o=Larkspur,c=KR"},
        {" leading", "cn=\\20leading,o=Larkspur,c=KR"},
        {"\"CA,ou=Other\"", "cn=\\22CA\\2Cou\\3DOther\\22,o=Larkspur,c=KR"},
    };
    for (const auto& [commonName, base] : crafted) {
        EXPECT_EQ(asked(bearer(commonName)).first, LARK_ERR_LDAP_SEARCH) << commonName;
        ASSERT_FALSE(directory.searchBases().empty());
        EXPECT_EQ(directory.searchBases().back(), base);
    }

    const Identity bank = bearer("Bank, Inc.");
    directory.publish("o=Larkspur,c=KR", "cACertificate", {});
    directory.change(
        "dn: cn=Bank\\, Inc.,o=Larkspur,c=KR\nobjectClass: testEntry\nobjectClass: extensibleObject\n"
        "cACertificate;binary:: " +
        std::string(base64Encode(bank.certificate).c_str()) + "\n");
    const auto [status, root] = asked(bank);
    EXPECT_EQ(status, LARK_OK) << handle.error();
    EXPECT_EQ(root, bank.certificate);
    EXPECT_EQ(directory.searchBases().back(), "cn=Bank\\2C Inc.,o=Larkspur,c=KR");
}

TEST_F(SlapdPeer, ADirectoryNamePointIsAskedForAsTheOneEntryItNames) {
    directory.publish("cn=Plain,o=Larkspur,c=KR", "certificateRevocationList", {TestPki::caCrl()});
    for (const auto& [commonName, base, status] :
         {std::tuple<std::string, std::string, int>{"a,o=Injected", "cn=a\\2Co\\3DInjected,o=Larkspur,c=KR",
                                                    LARK_ERR_CRL_FETCH},
          {"Plain", "cn=Plain,o=Larkspur,c=KR", LARK_OK}}) {
        const std::string points = "crlDistributionPoints = dirName:dn, URI:" + directory.url() +
                                   "\n[dn]\nC=KR\nO=Larkspur\nCN=" + commonName + "\n";
        const ByteString user = issueCertificate({.extensions = userExtensions() + points}).certificate;
        Out crl;
        EXPECT_EQ(LARK_DIRX_GetCRLByCert(handle, In(user), crl), status) << handle.error();
        EXPECT_THAT(directory.searchBases(), testing::Contains(base));
    }
}

/// The URI of a distribution point shows a NUL as '?', which must not turn "/a<NUL>b" into a request for "/a?b".
TEST(DirectoryPeer, AUrlWithANulIsRefused) {
    const Handle handle;
    const HttpServer server([](const HttpRequest&) { return httpResponse(TestPki::caCrl()); });
    for (const char middle : {'X', '\0'}) {
        const std::string points = "crlDistributionPoints = URI:" + server.url("/aXb.crl") + "\n";
        ByteString user = issueCertificate({.extensions = userExtensions() + points}).certificate;
        user[user.find("/aXb.crl") + 2] = static_cast<u8>(middle);
        const size_t before = server.requests().size();
        Out crl;
        EXPECT_EQ(LARK_DIRX_GetCRLByCert(handle, In(user), crl), middle == 'X' ? LARK_OK : LARK_ERR_CRL_FETCH);
        EXPECT_EQ(server.requests().size() - before, middle == 'X' ? 1U : 0U) << handle.error();
    }
    EXPECT_EQ(server.requests().back().path, "/aXb.crl");
}

/// A host of silent servers listed with blanks would be tried one after another, each with a time-out of its own; such
/// a URL is refused before any of them is asked, and one silent server holds a fetch for the time-out once.
TEST(DirectoryPeer, EachUrlIsFetchedWithinOneTimeOut) {
    const Handle handle;
    handle.configure("[LARK_OPTION]\nTIME_OUT=1");
    const TcpServer silent([](Connection& peer) { peer.stall(); });
    const std::string at = ':' + std::to_string(silent.port()) + "/cn=CA";
    std::string listed = TcpServer::kHost;
    for (int i = 1; i < 10; ++i) listed += std::string(" ") + TcpServer::kHost;
    const std::string points = "crlDistributionPoints = URI:ldap://" + listed + at + "\n";
    const ByteString user = issueCertificate({.extensions = userExtensions() + points}).certificate;
    const struct {
        std::function<int()> fetch;
        int status;
        int connections;
        std::chrono::milliseconds least;
    } cases[] = {
        {[&] {
             Out crl;
             return LARK_DIRX_GetCRLByCert(handle, In(user), crl);
         },
         LARK_ERR_CRL_FETCH, 0, 0ms},
        {[&] {
             Out data;
             return LARK_DIRX_GetDataByURL(handle, LARK_DATA_CRL, ("ldap://" + listed + at).c_str(), data);
         },
         LARK_ERR_BAD_URL, 0, 0ms},
        {[&] {
             Out data;
             return LARK_DIRX_GetDataByURL(handle, LARK_DATA_CRL, ("ldap://127.0.0.1" + at).c_str(), data);
         },
         LARK_ERR_LDAP_SEARCH, 1, 900ms},
    };
    for (const auto& [fetch, status, connections, least] : cases) {
        const int before = silent.connections();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(fetch(), status) << handle.error();
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(silent.connections() - before, connections);
        EXPECT_GE(took, least);
        EXPECT_LT(took, 1500ms);
    }
}

/// A host is one name or address. Each form below is read specially by some client (a list split at blanks or commas,
/// each host tried with a time-out of its own; a percent-decoded name, a NUL among them; other syntax) and is refused
/// before any connection, over HTTP and LDAP alike, in a URL given and in a distribution point.
TEST(DirectoryPeer, TheHostIsOneNameOrAddress) {
    const Handle handle;
    handle.configure("[LARK_OPTION]\nTIME_OUT=2");
    const TcpServer silent([](Connection& peer) { peer.stall(); });
    const std::string host = TcpServer::kHost;
    std::string tenHosts = host;
    for (int i = 1; i < 10; ++i) tenHosts += "," + host;
    const std::string hosts[] = {tenHosts,          host + "," + host, host + ",",          "," + host,
                                 "%31%32%37.0.0.1", host + "%00evil",  host + "%20" + host, host + ";" + host,
                                 "[" + host + "]",  host + "\\x",      host + "!",          host + "(x)",
                                 host + "\xA1\xA2"};
    for (const std::string& form : hosts) {
        for (const char* scheme : {"http", "ldap"}) {
            const std::string url = scheme + ("://" + form + ":" + std::to_string(silent.port()) + "/cn=CA");
            const auto start = std::chrono::steady_clock::now();
            Out data;
            EXPECT_EQ(LARK_DIRX_GetDataByURL(handle, LARK_DATA_CRL, url.c_str(), data), LARK_ERR_BAD_URL) << url;
            // As DER, since the configuration of the issuer would split the URI at its commas.
            const ByteString point = tlv(0x30, {tlv(0x30, {tlv(0xA0, {tlv(0xA0, {tlv(0x86, {ByteView(url)})})})})});
            std::string digits;
            for (const u8 octet : point) digits += formatText("%02X", octet);
            const std::string points = "2.5.29.31 = DER:" + digits + "\n";
            const ByteString user = issueCertificate({.extensions = userExtensions() + points}).certificate;
            Out crl;
            EXPECT_EQ(LARK_DIRX_GetCRLByCert(handle, In(user), crl), LARK_ERR_CRL_FETCH) << url;
            EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << url;
        }
    }
    EXPECT_EQ(silent.connections(), 0);
}

/// The fragment of a URL is the client's own (RFC 3986, 3.5): neither an HTTP request line nor an LDAP base carries it,
/// as the servers, one of them slapd, record what they were asked.
TEST_F(SlapdPeer, NoFragmentIsSent) {
    const HttpServer server([](const HttpRequest&) { return httpResponse(TestPki::caCrl()); });
    directory.publish("cn=x,c=KR", "certificateRevocationList", {TestPki::caCrl()});
    Out data;
    for (const char* fragment : {"#frag", "#", "#f?certificateRevocationList"}) {
        ASSERT_EQ(
            LARK_DIRX_GetDataByURL(handle, LARK_DATA_CRL, server.url(std::string("/x.crl") + fragment).c_str(), data),
            LARK_OK)
            << handle.error();
        EXPECT_EQ(server.requests().back().path, "/x.crl");
        EXPECT_THAT(server.requests().back().head, testing::Not(testing::HasSubstr("#")));
        ASSERT_EQ(LARK_DIRX_GetDataByURL(handle, LARK_DATA_CRL,
                                         directory.url(std::string("cn=x,c=KR") + fragment).c_str(), data),
                  LARK_OK)
            << handle.error();
        EXPECT_EQ(directory.searchBases().back(), "cn=x,c=KR");
    }
}

/// An answer of 16 MiB, the size of a large CRL, and a larger one: each as DER after its first octet.
TEST(DirectoryPeer, ReadingAnAnswerTakesAtMostThreeTimesItsSize) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer keeps freed memory, so the peak says nothing of the library";
#endif
    const Handle handle{"DEBUG"};
    Slapd slapd;
    for (const size_t size : {size_t{16} << 20, size_t{60} << 20}) {
        ByteString answer = ByteString::zeros(size);
        answer[0] = 0x30;
        slapd.publish("cn=Large,c=KR", "certificateTrustList", {answer});
        const ByteString reply = httpResponse(answer);
        const HttpServer server([&](const HttpRequest&, Connection& peer) { peer.send(reply); });
        answer = ByteString();

        for (const std::string& url : {server.url("/large.crl"), slapd.url("cn=Large,c=KR")}) {
            Out data;
            const PeakMemory peak;
            ASSERT_EQ(LARK_DIRX_GetDataByURL(handle, LARK_DATA_TRUST_LIST, url.c_str(), data), LARK_OK)
                << handle.error();
            const double times = peak.timesOf(size);
            EXPECT_EQ(data.size(), size);
            EXPECT_LE(times, 3.0) << url;
            std::printf("%s, %zu MiB: peak %.2f times the answer\n", url.substr(0, 4).c_str(), size >> 20, times);
        }
    }
}

/// One setting bounds the answers of both kinds of directory, in MiB.
TEST(DirectoryPeer, AnAnswerLongerThanTheSettingIsRefused) {
    const Handle handle;
    handle.configure("[LARK_OPTION]\nMAX_ANSWER_MB=1\n");
    Slapd slapd;
    ByteString answer;
    const HttpServer server([&](const HttpRequest&) { return httpResponse(answer); });
    for (const auto& [size, http, ldap] : {std::tuple{size_t{1} << 20, LARK_OK, LARK_OK},
                                           {(size_t{1} << 20) + 1, LARK_ERR_HTTP_RECEIVE, LARK_ERR_LDAP_SEARCH},
                                           {size_t{3} << 20, LARK_ERR_HTTP_RECEIVE, LARK_ERR_LDAP_SEARCH}}) {
        answer = ByteString::zeros(size);
        answer[0] = 0x30;
        slapd.publish("cn=Large,c=KR", "certificateTrustList", {answer});
        Out data;
        EXPECT_EQ(LARK_DIRX_GetDataByURL(handle, LARK_DATA_TRUST_LIST, server.url("/a.crl").c_str(), data), http)
            << size << handle.error();
        EXPECT_EQ(LARK_DIRX_GetDataByURL(handle, LARK_DATA_TRUST_LIST, slapd.url("cn=Large,c=KR").c_str(), data), ldap)
            << size << handle.error();
        EXPECT_EQ(data.size(), ldap == LARK_OK ? size : 0);
    }
}

}  // namespace
}  // namespace Halyard::test
