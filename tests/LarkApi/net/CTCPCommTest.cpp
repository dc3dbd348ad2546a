/*
 * Drives a CTCPComm client over real sockets against a TcpServer whose script plays the peer:
 * sending set bytes, echoing, trickling, stalling or leaving. Most tests hold both ends in a
 * Conversation, which connects on construction; the two tests of Connect set up client and server
 * by hand so that they can watch it fail. From connecting, the tests move up through raw Send and
 * Recv and length-prefixed frames to HTTP response heads. They pin the numeric result of a call
 * and, where it matters, the error text, the log and what is left in the output argument.
 */
#include "LarkApi/net/CTCPComm.h"

#include <gmock/gmock.h>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <netdb.h>
#endif

#include "Util/Log.h"
#include "support/Api.h"
#include "support/HostForms.h"
#include "support/TcpServer.h"

namespace Halyard::test {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::StartsWith;

// Time-outs in seconds. The long one leaves a slow machine room to finish, while the short one
// keeps tests that must wait for the time-out brief.
constexpr int kPatient = 30;
constexpr int kImpatient = 1;

/// A client connected to a peer that runs a script.
struct Conversation {
    // A failed connect is recorded with EXPECT, since a gtest ASSERT returns from its function and
    // cannot be used in a constructor. The test body therefore still runs after such a failure.
    explicit Conversation(TcpServer::Script script, int timeout = kPatient, const char* logLevel = nullptr)
        : handle(logLevel), server(std::move(script)), client(ApiCall(*handle, "Export"), timeout) {
        EXPECT_EQ(client.Connect(TcpServer::kHost, server.port()), 0) << client.errorText();
    }

    // Declaration order matters: the client is built from the handle and connects to the server's
    // port, so both must exist first. Destruction runs the other way, client first and handle
    // last.
    Handle handle;
    TcpServer server;
    CTCPComm client;
};

/// Whether the system itself resolves "localhost": a bare root file system without /etc/hosts does not.
bool systemKnowsLocalhost() {
    // On Windows a lookup fails until Winsock has been started, so this must come before
    // gethostbyname.
    EXPECT_EQ(platform::Socket::startUp(), 0);
    return gethostbyname("localhost") != nullptr;
}

// The script owns a copy of the bytes, because it runs after the call returns, when a temporary
// passed as the argument may be gone.
TcpServer::Script says(ByteView bytes) {
    return [bytes = ByteString(bytes)](Connection& peer) { peer.send(bytes); };
}

// Unlike says, the peer keeps the connection open after its bytes, so the client runs into its
// time-out instead of seeing the connection close.
TcpServer::Script stallsAfter(ByteView bytes) {
    return [bytes = ByteString(bytes)](Connection& peer) {
        peer.send(bytes);
        peer.stall();
    };
}

TEST(CTCPComm, ConnectsByNameOrSaysWhyNot) {
    const Handle handle;
    const TcpServer server(says(""));
    CTCPComm client(ApiCall(*handle, "Export"), kPatient);
    EXPECT_EQ(client.Connect("localhost", server.port()), systemKnowsLocalhost() ? 0 : 2);
    // A number past 65535 names no port, rather than the one that its low 16 bits name.
    EXPECT_EQ(client.Connect("localhost", server.port() + 0x10000), 4);
    EXPECT_EQ(client.errorText(), "<socketlib> fnc=connect,port=" + std::to_string(server.port() + 0x10000));

    // Result 4 covers two cases that the text tells apart: a connection that fails carries the
    // system's code, a port out of range carries the port itself.
    EXPECT_EQ(client.Connect(TcpServer::kHost, unusedPort()), 4);
    EXPECT_THAT(client.errorText(), StartsWith("<socketlib> fnc=connect,code=0x"));
    EXPECT_EQ(client.Connect("no..name", 80), 2);
    EXPECT_THAT(client.errorText(), StartsWith("Host Name(no..name)에 대한 IP 주소를 찾는데 실패하였습니다."
                                               "<socketlib> fnc=gethostbyname,code=0x"));
    for (const char* host : {"", "127.0.0.1.1"}) EXPECT_EQ(client.Connect(host, server.port()), 2) << host;
    // This host gives 2 when it is looked up, so getting 4 shows that the port is checked before
    // the lookup.
    for (const int port : {0, 0x10000, -1}) {
        EXPECT_EQ(client.Connect("no..name", port), 4) << "port " << port << " is not looked for";
        EXPECT_EQ(client.errorText(), "<socketlib> fnc=connect,port=" + std::to_string(port));
    }
}

TEST(CTCPComm, ReachesANumericHostOnlyInDottedDecimal) {
    const Handle handle;
    const TcpServer server(says(""));
    CTCPComm client(ApiCall(*handle, "Export"), kPatient);
    std::vector<std::string> hosts(std::begin(kOtherNumericHosts), std::end(kOtherNumericHosts));
    // IPv6 literals that map 127.0.0.1, which a resolver asked for IPv4 takes, and other syntax than a name.
    for (const char* host : {"::ffff:7f00:1", "::FFFF:7F00:0001", "0:0:0:0:0:ffff:7f00:1", "::ffff:7f00:1%1",
                             "::ffff:127.0.0.1", "[::ffff:7f00:1]", "127.0.0.1 ", " 127.0.0.1", "127.0.0.1\t",
                             "127.0.0.%31", "user@127.0.0.1", "127.0.0.1,127.0.0.1"}) {
        hosts.emplace_back(host);
    }
    for (const std::string& host : hosts) {
        EXPECT_EQ(client.Connect(host, server.port()), 2) << host;
        // The host is written as the log writes text that is not CP949: a control in it escaped.
        EXPECT_THAT(client.errorText(), StartsWith("Host Name(" + foreignText(host) + ")")) << host;
    }
    // Result 2 alone would not show that nothing reached the peer; the connection count does. The
    // connect that follows proves the server was reachable all along.
    EXPECT_EQ(server.connections(), 0);
    EXPECT_EQ(client.Connect(TcpServer::kHost, server.port()), 0) << client.errorText();
}

TEST(CTCPComm, CarriesMoreThanTheSocketBuffersHold) {
    // The pattern repeats after 251 bytes, a prime, so a block of a power-of-two size that was
    // lost, repeated or swapped would show up as a mismatch. The message is declared before the
    // Conversation because the script refers to it.
    ByteString message = ByteString::zeros(8'000'003);
    for (size_t i = 0; i < message.size(); ++i) message[i] = static_cast<u8>(i % 251);
    Conversation talk([&](Connection& peer) { peer.send(peer.receive(message.size())); });

    ByteString echo;
    ASSERT_EQ(talk.client.Send(message), 0);
    // Reading all but three bytes and then the last three shows that Recv takes exactly the length
    // asked for and leaves the rest to the next call.
    ASSERT_EQ(talk.client.Recv(message.length() - 3, echo), 0);
    EXPECT_TRUE(echo == message.view().first(message.size() - 3));
    ASSERT_EQ(talk.client.Recv(3, echo), 0);
    EXPECT_EQ(echo, message.view().last(3));
}

TEST(CTCPComm, GivesAnAnswerItsTimeOutWholeHoweverSlowlyItComes) {
    // Eight bytes 50 ms apart take about 0.4 s, well inside the one second allowed.
    Conversation prompt([](Connection& peer) { peer.trickle("patience", 50ms); }, kImpatient);
    ByteString received;
    EXPECT_EQ(prompt.client.Recv(8, received), 0);
    EXPECT_EQ(received.text(), "patience");

    // Each byte comes well within the time-out, the answer does not.
    Conversation trickling([](Connection& peer) { peer.trickle("patience, patience", 200ms); }, kImpatient);
    // Eighteen bytes 200 ms apart need about 3.6 s. A time-out that started afresh with each byte
    // would never expire here, so ending within 1.5 s shows that one limit covers the whole
    // answer.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(trickling.client.Recv(18, received), CTCPComm::kTimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
    EXPECT_TRUE(received.empty());
}

TEST(CTCPComm, GivesUpOnAPeerThatStallsOrLeaves) {
    // The old content shows that a failed Recv empties its output, and that the three bytes that
    // did arrive are not handed over either.
    ByteString received("old");
    Conversation stalling(stallsAfter("abc"), kImpatient);
    EXPECT_EQ(stalling.client.Recv(ByteString::kMaxLength, received), 256);
    EXPECT_EQ(stalling.client.errorText(), "Receive Body TimeOut!!");
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(stalling.client.Recv(-1, received), 1);

    // A peer that leaves early gives 1 and its own text, not the time-out result, although three
    // of the four bytes came.
    Conversation leaving(says("abc"));
    EXPECT_EQ(leaving.client.Recv(4, received), 1);
    EXPECT_EQ(leaving.client.errorText(), "The connection closed..");
}

TEST(CTCPComm, GivesUpSendingToAPeerThatDoesNotRead) {
    const ByteString megabyte = ByteString::zeros(1 << 20);
    for (const TcpServer::Script& script : {says(""), TcpServer::Script(&Connection::freeze)}) {
        Conversation talk(script, kImpatient);
        int result = 0;
        // The first sends may succeed because the socket buffers take the data in. The loop goes
        // on until they are full or the closed connection is noticed, and stops after 1000 MiB at
        // the latest.
        for (int i = 0; i < 1000 && result == 0; ++i) result = talk.client.Send(megabyte);
        EXPECT_EQ(result, 1);
        EXPECT_THAT(talk.client.errorText(), StartsWith("<socketlib> fnc=send,code=0x"));
        // On POSIX systems, writing to a connection already known to be broken raises SIGPIPE,
        // which ends the process by default. The second send must return an error instead.
        EXPECT_EQ(talk.client.Send(megabyte), 1);  // where SIGPIPE would strike
    }
}

TEST(CTCPComm, FramesMessagesAndKeepsThemOutOfTheLog) {
    ByteString sent;
    // A frame is a four-byte big-endian length, a type byte and the body, and the length counts
    // the type. "reference!" has 10 bytes, so its length is 11 (0B) and the frame takes 15 bytes.
    // "answer" gives 7, and a length of 1 means an empty body. The final "public" has no frame and
    // is fetched with a plain Recv.
    const auto authority = [&](Connection& peer) {
        sent = peer.receive(15);
        peer.send(ByteString::concat({hex("00000007 06"), "answer", hex("00000001 05"), "public"}));
    };
    Conversation talk(authority, kPatient, "DEBUG");
    u8 type = 0;
    ByteString message;
    ASSERT_EQ(talk.client.SendFramed(3, "reference!"), 0);
    ASSERT_EQ(talk.client.RecvFramed(type, message), 0);
    EXPECT_EQ(type, 6);
    EXPECT_EQ(message.text(), "answer");
    ASSERT_EQ(talk.client.RecvFramed(type, message), 0);
    EXPECT_EQ(type, 5);
    EXPECT_TRUE(message.empty());
    ASSERT_EQ(talk.client.Recv(6, message), 0);

    // The script fills the variable while the client is running, so the server is stopped before
    // the test reads it.
    talk.server.stop();
    EXPECT_EQ(sent, ByteString::concat({hex("0000000B 03"), "reference!"}));
    EXPECT_FALSE(talk.handle.logShows("reference!"));
    EXPECT_FALSE(talk.handle.logShows("answer"));
    EXPECT_THAT(talk.handle.log(), HasSubstr("Sent message (15)\n"));
    // Bytes that are no certificate or CRL are logged by their length, framed or not.
    EXPECT_FALSE(talk.handle.logShows("public"));
    EXPECT_THAT(talk.handle.log(), HasSubstr("Recv message (6)\n"));
}

TEST(CTCPComm, RefusesBrokenFrames) {
    // Closing inside the length or before the type gives 1, closing inside the body gives 3, and a
    // stall in either place gives 256. A length of 0 has no room for the type, and those with the
    // top bit set would be negative as signed numbers. 01000001 is refused on the length alone: no
    // type byte follows, yet the result is 3 and not 1.
    const std::pair<TcpServer::Script, int> cases[] = {
        {says(hex("0000")), 1},        {says(hex("00000005")), 1},          {says(hex("00000005 00 0102")), 3},
        {says(hex("00000000 00")), 3}, {says(hex("01000001")), 3},          {says(hex("80000001 00")), 3},
        {says(hex("FFFFFFFF 00")), 3}, {stallsAfter(hex("00000005")), 256}, {stallsAfter(hex("00000005 00 01")), 256},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        u8 type = 0;
        ByteString message("old");
        // The temporary Conversation lasts until the end of this statement, so each case has its
        // own connection and peer.
        EXPECT_EQ(Conversation(cases[i].first, kImpatient).client.RecvFramed(type, message), cases[i].second) << i;
        EXPECT_TRUE(message.empty());
    }
}

TEST(CTCPComm, ReadsTheStatusLineAndTheContentLength) {
    // One response and what is expected of it. The fields begin with the line end that closes the
    // status line, so a case can break that too. The defaults describe a plain 200 with CRLF line
    // ends.
    struct Case {
        std::string fields;
        int result;
        int length = 0;
        const char* lineEnd = "\r\n";
        std::string statusLine = "HTTP/1.0 200 OK";
        int statusCode = 200;
    };
    // The 42 bytes are the rest of the head: 15 for the default status line, 4 for the start of
    // the X field and 23 from there to the blank line. The whole head is thus exactly the given
    // size.
    const auto padded = [](size_t size) {
        return "\r\nX:" + std::string(size - 42, 'x') + "\r\nContent-Length: 7\r\n\r\n";
    };
    // Result 2 stands for a head without one usable length, 4 for a bad status line. 2147483646 is
    // the largest length taken here; one more is refused, and so is 4294967301, which would wrap
    // to 5 in 32 bits. A field counts by its whole name at the start of a line, whatever its case,
    // and nothing after the blank line is looked at. The status line with a NUL is built with an
    // explicit size of 16, as it would otherwise end at the NUL.
    const Case cases[] = {
        {"\r\nCONTENT-Length: \t512 \r\nServer: x\r\n\r\n", 0, 512},
        {"\r\nX-Content-Length: 1\r\nVia: content-length: 2\r\nContent-Length:3\r\n\r\n", 0, 3},
        {"\r\nContent-Length: 2147483646\r\n\r\n", 0, 2'147'483'646},
        {"\r\nContent-Length: 2147483647\r\n\r\n", 2},
        {"\r\nContent-Length: 4294967301\r\n\r\n", 2},
        {"\r\nContent-Length: -1\r\n\r\n", 2},
        {"\r\nContent-Length: 0x10\r\n\r\n", 2},
        {"\r\nContent-Length:\r\n\r\n", 2},
        {"\r\n\r\nContent-Length: 5\r\n\r\n", 2},
        {"\r\nContent-Length: 5\n\n\n\n", 3},
        {"\r\nContent-Length: 5\r\n", 1},
        {padded(CTCPComm::kMaxHeaderLength), 0, 7},
        {padded(CTCPComm::kMaxHeaderLength + 1), 2},
        {"\nContent-Length: 10\n\n", 0, 10, "\n"},
        // A CR where lines end with LF alone is a control character in the status line.
        {"\r\nContent-Length: 10\r\n\r\n", 4, 0, "\n"},
        // Any other status is given, and its header is not read further.
        {"\r\nContent-Length: 10\r\n\r\n", 0, 0, "\r\n", "HTTP/1.1 404 Not Found", 404},
        {"\r\nLocation: http://127.0.0.1/\r\n\r\n", 0, 0, "\r\n", "HTTP/1.1 302 Found", 302},
        {"\r\n\r\n", 0, 0, "\r\n", "HTTP/1.1 204 No Content", 204},
        {"\nContent-Length: 10\n\n", 0, 0, "\n", "HTTP/1.0 500", 500},
        {"\r\nContent-Length: 10\r\n\r\n", 0, 10, "\r\n", "HTTP/1.1 200 ", 200},
        // A 200 whose body some reader would take otherwise: a second length, a transfer coding, a line that is no
        // field (folded, a second status line, a blank before the colon, a bare line break of the other kind).
        {"\r\nContent-Length: 5\r\nContent-Length: 5\r\n\r\n", 2},
        {"\r\nContent-Length: 5\r\nServer: x\r\ncontent-length: 9\r\n\r\n", 2},
        {"\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n", 2},
        {"\r\nContent-Length: 5\r\ntransfer-encoding: identity\r\n\r\n", 2},
        {"\r\nContent-Length: 5\r\n 9\r\n\r\n", 2},
        {"\r\nServer: x\r\n\tContent-Length: 9\r\nContent-Length: 5\r\n\r\n", 2},
        {"\r\nHTTP/1.1 404 Not Found\r\nContent-Length: 5\r\n\r\n", 2},
        {"\r\nContent-Length : 5\r\nContent-Length: 5\r\n\r\n", 2},
        {"\r\nServer: x\nContent-Length: 9\r\nContent-Length: 5\r\n\r\n", 2},
        {"\r\nContent-Length: 5\r\nNoColon\r\n\r\n", 2},
        {"\r\n: 5\r\nContent-Length: 5\r\n\r\n", 2},
        // A first line that is no status line.
        {"Content-Length: 9\r\nContent-Length: 10\r\n\r\n", 4, 0, "\r\n", "HTTP/1.1 200 OK\n", 0},
        {"\r\nContent-Length: 10\r\n\r\n", 4, 0, "\r\n", "HTTP/1.1 200 O\rK", 0},
        {"\r\nContent-Length: 10\r\n\r\n", 4, 0, "\r\n", std::string("HTTP/1.1 200 O\0K", 16), 0},
        {"\r\nContent-Length: 10\r\n\r\n", 0, 10, "\r\n", "HTTP/1.1 200 \tO K\x80", 200},
        {"\r\nContent-Length: 10\r\n\r\n", 4, 0, "\r\n", "Content-Type: text/plain", 0},
        {"\r\nContent-Length: 10\r\n\r\n", 4, 0, "\r\n", "HTTP/1.1 20 OK", 0},
        {"\r\nContent-Length: 10\r\n\r\n", 4, 0, "\r\n", "HTTP/1.1 2000 OK", 0},
        {"\r\nContent-Length: 10\r\n\r\n", 4, 0, "\r\n", "HTTP/1.1 200OK", 0},
        {"\r\nContent-Length: 10\r\n\r\n", 4, 0, "\r\n", "HTTP/1.1  200 OK", 0},
        {"\r\nContent-Length: 10\r\n\r\n", 4, 0, "\r\n", "http/1.1 200 OK", 0},
        {"\r\nContent-Length: 10\r\n\r\n", 4, 0, "\r\n", "HTTP/2 200 OK", 0},
        {"\r\nContent-Length: 10\r\n\r\n", 4, 0, "\r\n", "HTTP/1.x 200 OK", 0},
        {"\r\nContent-Length: 10\r\n\r\n", 4, 0, "\r\n", " HTTP/1.1 200 OK", 0},
        {"\r\nContent-Length: 10\r\n\r\n", 4, 0, "\r\n", "", 0},
    };
    for (const Case& c : cases) {
        CTCPComm::HttpHead head;
        EXPECT_EQ(Conversation(says(c.statusLine + c.fields)).client.receiveHttpHead(c.lineEnd, head), c.result)
            << c.statusLine << c.fields;
        // The length is checked for failures too: it must stay 0 there, and also for a status
        // other than 200 that carries a Content-Length. The status code is compared just for heads
        // that were accepted.
        EXPECT_EQ(head.contentLength, c.length) << c.statusLine << c.fields;
        if (c.result == 0) {
            EXPECT_EQ(head.statusCode, c.statusCode) << c.statusLine << c.fields;
        }
    }
}

}  // namespace
}  // namespace Halyard::test
