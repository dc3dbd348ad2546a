// Servers that answer a byte at a time, each well within the time-out: the time-out bounds the whole answer.

#include <gtest/gtest.h>

#include "Util/Text.h"
#include "support/Api.h"
#include "support/Der.h"
#include "support/TcpServer.h"
#include "support/TestPki.h"

namespace Halyard::test {
namespace {

using namespace std::chrono_literals;

constexpr int kTimeoutSeconds = 2;
constexpr auto kPause = 100ms;
/// Far more than the time-out lets through at kPause a byte.
constexpr size_t kAnswerLength = 4096;

/// A first request is read, and a long answer trickles back.
class Trickling : public testing::Test {
protected:
    Trickling() { handle.configure("[LARK_OPTION]\nTIME_OUT=" + std::to_string(kTimeoutSeconds) + "\n"); }

    /// How long `call` took, which must have failed with `status`.
    template <class Call>
    void expectEndedAtTimeOut(int status, const Call& call) const {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(call(), status) << handle.error();
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took, std::chrono::seconds(kTimeoutSeconds) - 100ms);
        EXPECT_LT(took, std::chrono::seconds(kTimeoutSeconds + 1));
        std::printf("ended after %.2f s with a time-out of %d s\n", std::chrono::duration<double>(took).count(),
                    kTimeoutSeconds);
    }

    const Handle handle;
};

/// A CMP authority over TCP (RFC 2510, 5.2): a frame of 4096 octets announced, and sent at ten octets a second. A
/// frame cut short by the time-out is a time-out, as a silent authority's.
TEST_F(Trickling, CmpAuthorityOverTcp) {
    TcpServer authority([](Connection& peer) {
        const ByteString length = peer.receive(4);
        peer.receive(static_cast<size_t>(length[0]) << 24 | length[1] << 16 | length[2] << 8 | length[3]);
        peer.send(hex("00001001 05"));
        peer.trickle(ByteString::zeros(kAnswerLength), kPause);
    });
    Out signCert, signKey, kmCert, kmKey, caPubs;
    expectEndedAtTimeOut(LARK_ERR_TIMEOUT, [&] {
        return LARK_CMP_CertRequest(handle, TcpServer::kHost, authority.port(), "ref-20481024", "code-73915528",
                                    "8001011234567", nullptr, signCert, signKey, kmCert, kmKey, caPubs);
    });
    EXPECT_NE(handle.error().find("TimeOut"), std::string::npos) << handle.error();
}

TEST_F(Trickling, HttpDirectory) {
    TcpServer directory([](Connection& peer) {
        peer.receiveUntil("\r\n\r\n");
        peer.send("HTTP/1.1 200 OK\r\nContent-Length: 4096\r\n\r\n");
        peer.trickle(ByteString::zeros(kAnswerLength), kPause);
    });
    const std::string url = std::string("http://") + TcpServer::kHost + ':' + std::to_string(directory.port()) + "/crl";
    Out data;
    expectEndedAtTimeOut(LARK_ERR_TIMEOUT,
                         [&] { return LARK_DIRX_GetDataByURL(handle, LARK_DATA_CRL, url.c_str(), data); });

    // The header alone may trickle too.
    TcpServer chatty([](Connection& peer) {
        peer.receiveUntil("\r\n\r\n");
        peer.trickle("HTTP/1.1 200 OK\r\nX-Padding: " + std::string(kAnswerLength, 'p'), kPause);
    });
    const std::string chattyUrl =
        std::string("http://") + TcpServer::kHost + ':' + std::to_string(chatty.port()) + "/crl";
    expectEndedAtTimeOut(LARK_ERR_TIMEOUT,
                         [&] { return LARK_DIRX_GetDataByURL(handle, LARK_DATA_CRL, chattyUrl.c_str(), data); });
}

}  // namespace
}  // namespace Halyard::test
