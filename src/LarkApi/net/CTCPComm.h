#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "LarkApi/ApiCall.h"
#include "Platform/Socket.h"

namespace Halyard {

/// A blocking TCP client for one connection. The time-out bounds the connection, and then each exchange whole: one
/// deadline runs from the first byte of a request to the last byte of its answer, however slowly the peer sends.
/// Memory is taken as bytes arrive, never on the peer's word. A failure leaves its reason in errorText.
class CTCPComm {
public:
    /// The results besides 0. Each function says which it gives; the same value means different things in each.
    static constexpr int kFailed = 1;
    static constexpr int kUnknownHost = 2;
    static constexpr int kNoSocket = 3;
    static constexpr int kNotConnected = 4;
    static constexpr int kTypeLost = 2;
    static constexpr int kBadFrame = 3;
    static constexpr int kBadHeader = 2;
    static constexpr int kUnendedField = 3;
    static constexpr int kBadStatusLine = 4;
    static constexpr int kTimedOut = 256;

    /// Of an answer's head, status line and blank line included: web servers and proxies add fields of their own.
    static constexpr size_t kMaxHeaderLength = 16 * 1024;
    static constexpr int kHttpOk = 200;
    static constexpr u32 kMaxFrameLength = 16 << 20;

    /// Logs to the handle of `call`. The time-out is usually getTimeout(call).
    CTCPComm(const ApiCall& call, int timeoutSeconds) : m_call(call), m_timeout(timeoutSeconds) {}

    /// Uses the low 16 bits of `port`. 0, kUnknownHost, kNoSocket or kNotConnected; kNotConnected without a call to
    /// the network when they are 0. The connection and the first exchange after it share one time-out.
    int Connect(const std::string& host, int port);
    void Close() { m_socket.close(); }

    /// 0 or kFailed.
    int Send(ByteView bytes);
    /// Exactly `count` bytes. 0, kFailed or kTimedOut; a failure leaves `out` empty.
    int Recv(int count, ByteString& out);

    /// One message of the CMP transport (RFC 2510, 5.2): length, type, body. These may hold secrets, so the log gets
    /// their lengths alone. SendFramed gives 0 or kFailed. RecvFramed gives 0; kTimedOut wherever the time runs
    /// out; kFailed up to the type; kTypeLost for a socket error at the type; kBadFrame for a length of 0 or above
    /// kMaxFrameLength, or any other failure in the body.
    int SendFramed(u8 type, ByteView message);
    int RecvFramed(u8& type, ByteString& message);

    /// The status code of an answer and, for 200 alone, the length of its body.
    struct HttpHead {
        int statusCode = 0;
        int contentLength = 0;
    };

    /// Reads an HTTP header, which ends after twice as many CR and LF bytes in a row as `lineEnd` has. Its first line
    /// is the status line (RFC 9112, 4): "HTTP/1." and a digit, a blank, three digits, then a blank or `lineEnd`, and
    /// no control character but HTAB. Only a 200 is read further, for its Content-Length. 0; kFailed or kTimedOut;
    /// kBadStatusLine when the first line is no status line; kBadHeader when the header is too long, or a 200 has no
    /// such field with a sound number, names it twice, has a Transfer-Encoding or a line that is no field (a folded
    /// one, a bare line break of the other kind); kUnendedField when the field has no `lineEnd`.
    int receiveHttpHead(std::string_view lineEnd, HttpHead& head);

    const std::string& errorText() const { return m_errorText; }

private:
    enum class Logging : bool { Lengths, Contents };

    int getHostAddress(const std::string& host, platform::Ipv4Address& address);
    /// The deadline of the exchange under way. A request that follows an answer starts a new one.
    platform::Deadline exchangeDeadline(bool isSending);
    int sendAll(ByteView bytes, Logging logging);
    int receiveAll(int count, ByteString& out, Logging logging);
    int receiveHeader(std::string& header, size_t endLength);
    static void logChunk(const LogLine& line, const char* label, ByteView chunk, Logging logging);

    int fail(int result, std::string text);
    int failReceiving(const platform::Socket::Transfer& transfer);

    ApiCall m_call;
    int m_timeout;
    platform::Socket m_socket;
    std::optional<platform::Deadline> m_deadline;
    bool m_isAnswering = false;
    std::string m_errorText;
};

}  // namespace Halyard
