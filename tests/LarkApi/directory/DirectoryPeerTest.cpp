#include <gmock/gmock.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "LarkApi/directory/HttpDirectory.h"
#include "LarkApi/directory/LdapDirectory.h"
#include "support/Api.h"
#include "support/TcpServer.h"
#include "support/TestPki.h"
#include "support/peers/Slapd.h"

namespace Halyard::test {
namespace {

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

}  // namespace
}  // namespace Halyard::test
