#include <gmock/gmock.h>

#include "VidCertificate.h"
#include "support/Api.h"
#include "support/TcpServer.h"

namespace Halyard::test {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

class IdentityApi : public testing::Test {
protected:
    int ask(int port, int timeoutSeconds = 30) {
        const std::string file =
            handle.workDir.put("ivs.conf", "[IVS]\nIP = 127.0.0.1\nPORT = " + std::to_string(port) +
                                               "\n[LARK_OPTION]\nTIME_OUT = " + std::to_string(timeoutSeconds) + "\n");
        return LARK_CERT_VerifyByIVS(handle, file.c_str(), cert, cert);
    }

    const Handle handle{"INFO"};
    const ByteString randomBytes = noise(20);
    In random{randomBytes};
    In cert{TestPki::bob().certificate};
    In junk{"junk"};
    Out out;
};

TEST_F(IdentityApi, RefusesMissingArguments) {
    const int statuses[] = {
        LARK_VID_GetRandomFromPriKey(handle, nullptr, out),
        LARK_VID_GetRandomFromPriKey(handle, junk, nullptr),
        LARK_VID_HashOfIDN_R(handle, nullptr, random, kIdn, out),
        LARK_VID_HashOfIDN_R(handle, cert, nullptr, kIdn, out),
        LARK_VID_HashOfIDN_R(handle, cert, random, "", out),
        LARK_VID_HashOfIDN_R(handle, cert, random, kIdn, nullptr),
        LARK_VID_Verify(handle, nullptr, random, kIdn),
        LARK_VID_Verify(handle, cert, nullptr, kIdn),
        LARK_VID_VerifyByIVS(handle, nullptr, cert, random, nullptr, cert),
        LARK_VID_VerifyByIVS(handle, nullptr, nullptr, random, kIdn, cert),
        LARK_VID_VerifyByIVS(handle, nullptr, cert, random, kIdn, nullptr),
        LARK_CERT_VerifyByIVS(handle, nullptr, nullptr, cert),
        LARK_CERT_VerifyByIVS(handle, nullptr, cert, nullptr),
        LARK_UTIL_CompareDN(handle, nullptr, "c=KR"),
        LARK_UTIL_CompareDN(handle, "c=KR", ""),
    };
    EXPECT_THAT(statuses, testing::Each(LARK_ERR_BAD_ARGUMENT));
}

TEST_F(IdentityApi, TellsWhatIsAbsentFromWhatIsMalformed) {
    EXPECT_EQ(LARK_VID_GetRandomFromPriKey(handle, In(TestPki::bob().key), out), 3500);
    EXPECT_EQ(LARK_VID_GetRandomFromPriKey(handle, junk, out), 2000);
    for (const char* idn : {kIdn, ""}) {
        EXPECT_EQ(LARK_VID_Verify(handle, cert, random, idn), 3501);
        EXPECT_EQ(LARK_VID_Verify(handle, junk, random, idn), 1500);
    }
    const ByteString withVid = certificateWithVid("1.3.14.3.2.26", noise(20));
    EXPECT_EQ(LARK_VID_HashOfIDN_R(handle, In(withVid), random, kIdn, out), 0);
    EXPECT_EQ(LARK_VID_HashOfIDN_R(handle, In(withVid), In(noise(19)), kIdn, out), 1500);
    EXPECT_EQ(LARK_VID_HashOfIDN_R(handle, In(certificateWithVid("1.2.3", noise(20))), random, kIdn, out), 1500);
    EXPECT_EQ(LARK_VID_VerifyByIVS(handle, nullptr, junk, random, kIdn, cert), 1500);
    EXPECT_THAT(handle.error(), StartsWith("[LARK_VID_VerifyByIVS] 잘못된 본인확인 할 인증서입니다. <zephlib> "));
}

TEST_F(IdentityApi, ComparesNames) {
    const std::string longKeyword(50, 'k');
    const struct {
        std::string first, second;
        bool same;
    } cases[] = {
        {"cn=홍길동,o=Lark  Spur,c=KR", "C=kr, O=lark spur ,CN=홍길동", true},
        {"cn=홍a,c=KR", "cn=홍A,c=KR", false},
        {"cn=a@b,c=KR", "cn=A@b,c=KR", false},
        {"cn=a \t  b,c=KR", "cn=A B\t,c=KR", true},
        {"st=Main Road,c=KR", "street=main road,c=KR", true},
        {"s=Main Road,c=KR", "st=Main Road,c=KR", false},
        {"pc=04524,dc=lark,serialnumber=7", "SerialNumber=7,PostalCode=04524,DC=LARK", true},
        {"o=Lark, Inc.,c=KR", "c=KR,o=LARK, INC.", true},
        {"o=Lark, Inc.,c=KR", "c=KR,o=Lark", false},
        {"cn=a,c=KR", "cn=a,c=KR,o=x", false},
        {"cn=a,o=x,c=KR", "cn=a,c=KR", false},
        {"x=1", "x=1", true},
        {"x=1", "X=1", false},
        {longKeyword + "=1", longKeyword + "=1 ", false},
    };
    for (const auto& [first, second, same] : cases) {
        EXPECT_EQ(LARK_UTIL_CompareDN(handle, first.c_str(), second.c_str()), same ? LARK_OK : LARK_ERR_DN_MISMATCH)
            << first << " / " << second;
    }
    EXPECT_EQ(handle.error(), "[LARK_UTIL_CompareDN] 서로 다른 DN입니다.");
}

TEST_F(IdentityApi, UnusableSettingsKeepTheirDefaultsAndAnOversizedRequestIsNotSent) {
    const std::string file = handle.workDir.put(
        "ivs.conf", "[IVS]\nIP = " + std::string(600, 'h') + "\nPORT = 0\n[LARK_OPTION]\nTIME_OUT = soon\n");
    EXPECT_EQ(LARK_CERT_VerifyByIVS(handle, file.c_str(), In(noise(5100)), junk), 1005);
    EXPECT_THAT(handle.log(), HasSubstr("IVS IP = " + std::string(511, 'h') + ", Port = 8080"));
    EXPECT_THAT(handle.log(), HasSubstr("IVS Timeout = 10"));
}

TEST_F(IdentityApi, ATimeOutOfZeroOrBelowIsTenSeconds) {
    const TcpServer server([](Connection& client) {
        client.receiveUntil("</IVS>");
        client.send("HTTP/1.0 200 OK\nContent-Length: 1\n\nx");
    });
    for (const int seconds : {0, -1}) {
        EXPECT_EQ(ask(server.port(), seconds), 2103) << seconds << handle.error();
        const std::string log = handle.log();
        EXPECT_EQ(log.substr(log.rfind("IVS Timeout = "), 17), "IVS Timeout = 10\n") << seconds;
    }
}

TEST_F(IdentityApi, ABrokenServiceGivesAStatus) {
    const struct {
        std::string reply;
        int status;
        const char* message;
    } cases[] = {
        {"", 1017, "IVS에서 응답이 없습니다."},
        {"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", 2102, "받는데 실패"},
        {"HTTP/1.0 200 OK\nContent-Length: -1\n\n", 2102, "받는데 실패"},
        {"HTTP/1.0 200 OK\nContent-Length: 7167\n\n", 2102, "The recived data(7167) is too big."},
        {"HTTP/1.0 500\nContent-Length: 7166\n\n" + std::string(7166, 'x'), 2103, "(MessageType)"},
    };
    for (const auto& [reply, status, message] : cases) {
        const TcpServer server([&reply = reply](Connection& client) {
            client.receiveUntil("</IVS>");
            client.send(reply);
            client.stall();
        });
        EXPECT_EQ(reply.empty() ? ask(server.port(), 1) : ask(server.port()), status) << reply;
        EXPECT_THAT(handle.error(), HasSubstr(message));
    }
    EXPECT_EQ(ask(unusedPort()), 2100);
}

}  // namespace
}  // namespace Halyard::test
