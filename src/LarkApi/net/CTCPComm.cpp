#include "LarkApi/net/CTCPComm.h"

#include <algorithm>
#include <utility>

#include "Util/Format.h"
#include "Util/Text.h"

namespace Halyard {
namespace {

using platform::Socket;

constexpr size_t kFirstBufferSize = 64 << 10;
constexpr int kFrameLengthSize = 4;
constexpr std::string_view kContentLength = "content-length:";
constexpr size_t kNowhere = std::string_view::npos;

std::string socketError(const char* function, int code) {
    return formatText("<socketlib> fnc=%s,code=0x%x", function, code);
}

std::string notInReply(std::string_view text) {
    return "응답 메시지에서 \"" + std::string(text) + "\" 문자열을 찾는데 실패하였습니다.";
}

bool isLineBreak(char c) {
    return c == '\r' || c == '\n';
}

/// Where the value starts of the first line that begins with `name`.
size_t findField(std::string_view header, std::string_view name) {
    size_t at = header.find(name);
    while (at != kNowhere && at > 0 && !isLineBreak(header[at - 1])) at = header.find(name, at + 1);
    return at == kNowhere ? at : at + name.size();
}

/// Digits between optional white space (RFC 9110, 8.6), of a value that a byte string can hold.
std::optional<int> parseLength(std::string_view value) {
    value = value.substr(0, value.find_last_not_of(" \t\r") + 1);
    value.remove_prefix(std::min(value.find_first_not_of(" \t"), value.size()));
    if (!std::all_of(value.begin(), value.end(), isAsciiDigit)) return std::nullopt;
    const std::optional<int> length = leadingInt(value);
    return length && std::cmp_less_equal(*length, ByteString::kMaxLength) ? length : std::nullopt;
}

}  // namespace

int CTCPComm::Connect(const std::string& host, int port) {
    // Port 0 is reserved (RFC 6335, 6), and no port is above 65535: nothing can be reached at such a number, so
    // nothing is looked up or opened, rather than a port that the number's low 16 bits name.
    constexpr int kLastPort = 65535;
    if (port < 1 || port > kLastPort) {
        return fail(kNotConnected, formatText("<socketlib> fnc=connect,port=%d", port));
    }
    // Connecting and the first exchange share one deadline, so that each fetch is bounded by the time-out as a whole.
    m_deadline = platform::Deadline::after(m_timeout);
    m_isAnswering = false;
    if (const int error = Socket::startUp()) return fail(kNoSocket, socketError("WSAStartup", error));
    platform::Ipv4Address address = 0;
    if (getHostAddress(host, address) != 0) return kUnknownHost;
    if (const int error = m_socket.open()) return fail(kNoSocket, socketError("socket", error));
    if (const int error = m_socket.connect(address, static_cast<u16>(port), *m_deadline)) {
        return fail(kNotConnected, socketError("connect", error));
    }
    return 0;
}

int CTCPComm::Send(ByteView bytes) {
    return sendAll(bytes, Logging::Contents);
}

int CTCPComm::Recv(int count, ByteString& out) {
    return receiveAll(count, out, Logging::Contents);
}

int CTCPComm::SendFramed(u8 type, ByteView message) {
    const size_t length = message.size() + 1;
    const u8 header[] = {static_cast<u8>(length >> 24), static_cast<u8>(length >> 16), static_cast<u8>(length >> 8),
                         static_cast<u8>(length), type};
    return sendAll(ByteString::concat({header, message}), Logging::Lengths);
}

int CTCPComm::RecvFramed(u8& type, ByteString& message) {
    message.clear();
    ByteString field;
    if (const int result = receiveAll(kFrameLengthSize, field, Logging::Lengths)) return result;
    u32 length = 0;
    for (const u8 byte : field) length = length << 8 | byte;
    if (length == 0 || length > kMaxFrameLength)
        return fail(kBadFrame, formatText("Invalid message length(%u).", length));

    if (const Socket::Transfer transfer = m_socket.receive(&type, 1, exchangeDeadline(false)); transfer.count == 0) {
        const int result = failReceiving(transfer);
        return transfer.outcome == Socket::Outcome::Failed ? kTypeLost : result;
    }
    // A server that falls silent in the middle of its answer has timed out as one that never began.
    const int result = receiveAll(static_cast<int>(length - 1), message, Logging::Lengths);
    return result == 0 || result == kTimedOut ? result : kBadFrame;
}

int CTCPComm::getContentLength(int& length, std::string_view lineEnd) {
    std::string header;
    if (const int result = receiveHeader(header, 2 * lineEnd.size())) return result;
    const ApiCall step = m_call.as(__func__);
    // The header's own line breaks are the server's, and are written out; the one after "Header" is ours.
    if (const LogLine line = step.info()) {
        // An HTTP field is no CP949 text (RFC 9110, 5.5): a byte of 0x80 to 0x9F in it is a control.
        line.printEscaped(ByteString::concat({"Header", lineEnd, foreignText(header)}));
    }

    const size_t start = findField(header, kContentLength);
    if (start == kNowhere) return fail(kBadHeader, notInReply(kContentLength));
    const size_t end = header.find(lineEnd, start);
    if (end == kNowhere) return fail(kUnendedField, notInReply("\r\n"));
    const std::optional<int> announced = parseLength(std::string_view(header).substr(start, end - start));
    if (!announced) return fail(kBadHeader, "응답 메시지의 \"content-length:\" 값이 잘못되었습니다.");

    length = *announced;
    step.info().print("ContentLength = %d", length);
    return 0;
}

int CTCPComm::getHostAddress(const std::string& host, platform::Ipv4Address& address) {
    if (host.find_first_not_of("0123456789.") == kNowhere) {
        address = Socket::parseAddress(host.c_str());
    } else if (const int error = Socket::resolve(host.c_str(), address)) {
        return fail(kFailed, "Host Name(" + foreignText(host) + ")에 대한 IP 주소를 찾는데 실패하였습니다." +
                                 socketError("gethostbyname", error));
    }
    return 0;
}

platform::Deadline CTCPComm::exchangeDeadline(bool isSending) {
    if (!m_deadline || (isSending && m_isAnswering)) m_deadline = platform::Deadline::after(m_timeout);
    m_isAnswering = !isSending;
    return *m_deadline;
}

int CTCPComm::sendAll(ByteView bytes, Logging logging) {
    m_call.as("Send").info().print("Message length : %zu", bytes.size());
    while (!bytes.empty()) {
        const Socket::Transfer transfer = m_socket.send(bytes, exchangeDeadline(true));
        if (transfer.count == 0) return fail(kFailed, socketError("send", transfer.error));
        logChunk(m_call.as("Send").info(), "Sent message", bytes.first(transfer.count), logging);
        bytes = bytes.from(transfer.count);
    }
    return 0;
}

int CTCPComm::receiveAll(int count, ByteString& out, Logging logging) {
    out.clear();
    const ApiCall step = m_call.as("Recv");
    step.info().print("ToBeRead length : %d", count);
    if (count < 0) return fail(kFailed, formatText("Invalid message length(%d).", count));

    const auto wanted = static_cast<size_t>(count);
    ByteString received;
    while (received.size() < wanted) {
        const size_t filled = received.size();
        if (filled == received.capacity()) received.reserve(std::min(wanted, std::max(kFirstBufferSize, 2 * filled)));
        const Socket::Transfer transfer =
            m_socket.receive(received.data() + filled, received.capacity() - filled, exchangeDeadline(false));
        if (transfer.count == 0) return failReceiving(transfer);
        received.setLength(static_cast<i64>(filled + transfer.count));
        logChunk(step.info(), "Recv message", received.view().from(filled), logging);
    }
    out.swap(received);
    return 0;
}

/// In lower case. It reads a byte at a time, which leaves the body in the socket.
int CTCPComm::receiveHeader(std::string& header, size_t endLength) {
    for (size_t lineBreaks = 0; lineBreaks < endLength;) {
        if (header.size() == kMaxHeaderLength) return fail(kBadHeader, "응답 메시지의 헤더가 너무 깁니다.");
        u8 byte = 0;
        const Socket::Transfer transfer = m_socket.receive(&byte, 1, exchangeDeadline(false));
        if (transfer.count == 0) return failReceiving(transfer);
        header += asciiLower(static_cast<char>(byte));
        lineBreaks = isLineBreak(header.back()) ? lineBreaks + 1 : 0;
    }
    return 0;
}

void CTCPComm::logChunk(const LogLine& line, const char* label, ByteView chunk, Logging logging) {
    if (logging == Logging::Contents) {
        line.dump(label, chunk);
    } else {
        line.length(label, chunk.size());
    }
}

int CTCPComm::fail(int result, std::string text) {
    m_errorText = std::move(text);
    return result;
}

int CTCPComm::failReceiving(const Socket::Transfer& transfer) {
    switch (transfer.outcome) {
        case Socket::Outcome::TimedOut: return fail(kTimedOut, "Receive Body TimeOut!!");
        case Socket::Outcome::Closed: return fail(kFailed, "The connection closed..");
        case Socket::Outcome::WaitFailed: return fail(kFailed, socketError("select", transfer.error));
        default: return fail(kFailed, socketError("recv", transfer.error));
    }
}

}  // namespace Halyard
