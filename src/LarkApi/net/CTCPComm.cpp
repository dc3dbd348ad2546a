#include "LarkApi/net/CTCPComm.h"

#include <algorithm>
#include <utility>

#include "ASN1Pkix/x509/LoggedData.h"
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

/// HTTP-version SP status-code ( SP reason-phrase | end of line ) (RFC 9112, 2.3 and 4). A reason phrase may be left
/// out with its blank, as HTTP/1.0 servers do.
std::optional<int> parseStatusLine(std::string_view line) {
    constexpr std::string_view kVersion = "HTTP/1.";
    constexpr size_t kCodeAt = kVersion.size() + 2;
    constexpr size_t kCodeLength = 3;
    if (!line.starts_with(kVersion) || line.size() < kCodeAt + kCodeLength) return std::nullopt;
    if (!isAsciiDigit(line[kVersion.size()]) || line[kVersion.size() + 1] != ' ') return std::nullopt;
    const std::string_view code = line.substr(kCodeAt, kCodeLength);
    if (!std::all_of(code.begin(), code.end(), isAsciiDigit)) return std::nullopt;
    if (line.size() > kCodeAt + kCodeLength && line[kCodeAt + kCodeLength] != ' ') return std::nullopt;
    // reason-phrase = *( HTAB / SP / VCHAR / obs-text ): a line break in it would start a line that another reader
    // takes for a field.
    constexpr char kDelete = 0x7F;
    const bool isControl = std::any_of(line.begin(), line.end(), [](char c) {
        return c == kDelete || (static_cast<unsigned char>(c) < ' ' && c != '\t');
    });
    if (isControl) return std::nullopt;
    return leadingInt(code);
}

/// tchar (RFC 9110, 5.6.2).
bool isTokenCharacter(char c) {
    return isAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != kNowhere;
}

/// What is wrong with the field lines of a header (in lower case), which run up to an empty line: each is a name, a
/// colon and a value without another line break; Content-Length comes once and Transfer-Encoding never.
const char* fieldsFault(std::string_view fields, std::string_view lineEnd) {
    bool hasLength = false;
    for (;;) {
        const size_t end = fields.find(lineEnd);
        const std::string_view line = fields.substr(0, end);
        if (line.empty()) return nullptr;
        const size_t colon = line.find(':');
        if (end == kNowhere || colon == kNowhere || colon == 0 ||
            !std::all_of(line.begin(), line.begin() + static_cast<ptrdiff_t>(colon), isTokenCharacter) ||
            line.find_first_of("\r\n") != kNowhere) {
            return "응답 메시지의 헤더에 필드가 아닌 줄이 있습니다.";
        }
        const std::string_view name = line.substr(0, colon + 1);
        if (name == kContentLength && std::exchange(hasLength, true)) {
            return "응답 메시지에 \"content-length:\" 필드가 둘 이상 있습니다.";
        }
        if (name == "transfer-encoding:") return "응답 메시지의 전송 코딩(transfer-encoding)은 지원하지 않습니다.";
        fields.remove_prefix(end + lineEnd.size());
    }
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

int CTCPComm::receiveHttpHead(std::string_view lineEnd, HttpHead& head) {
    head = {};
    std::string received;
    if (const int result = receiveHeader(received, 2 * lineEnd.size())) return result;
    const ApiCall step = m_call.as(__func__);
    // The header's own line breaks are the server's, and are written out; the one after "Header" is ours.
    if (const LogLine line = step.info()) {
        // An HTTP field is no CP949 text (RFC 9110, 5.5): a byte of 0x80 to 0x9F in it is a control.
        line.printEscaped(ByteString::concat({"Header", lineEnd, foreignText(received)}));
    }

    const size_t lineLength = received.find(lineEnd);
    const std::optional<int> code =
        lineLength == kNowhere ? std::nullopt : parseStatusLine(std::string_view(received).substr(0, lineLength));
    if (!code) return fail(kBadStatusLine, "응답 메시지의 상태 줄이 잘못되었습니다.");
    head.statusCode = *code;
    step.info().print("StatusCode = %d", head.statusCode);
    if (head.statusCode != kHttpOk) return 0;

    // Field names are case-insensitive (RFC 9110, 5.1).
    const std::string header = asciiLower(received);
    const size_t start = findField(header, kContentLength);
    if (start == kNowhere) return fail(kBadHeader, notInReply(kContentLength));
    const size_t end = header.find(lineEnd, start);
    if (end == kNowhere) return fail(kUnendedField, notInReply("\r\n"));
    const std::optional<int> announced = parseLength(std::string_view(header).substr(start, end - start));
    if (!announced) return fail(kBadHeader, "응답 메시지의 \"content-length:\" 값이 잘못되었습니다.");

    // The body is as long as one Content-Length says only where every line of the header is a field, none names the
    // length again and no transfer coding frames the body instead (RFC 9112, 5 and 6.3); a folded line, a second
    // status line, a line break of another kind or a chunked body would each be read otherwise by some other reader.
    if (const char* fault = fieldsFault(std::string_view(header).substr(lineLength + lineEnd.size()), lineEnd)) {
        return fail(kBadHeader, fault);
    }

    head.contentLength = *announced;
    step.info().print("ContentLength = %d", head.contentLength);
    return 0;
}

int CTCPComm::getHostAddress(const std::string& host, platform::Ipv4Address& address) {
    if (const int error = Socket::resolve(host.c_str(), address)) {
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

/// It reads a byte at a time, which leaves the body in the socket.
int CTCPComm::receiveHeader(std::string& header, size_t endLength) {
    for (size_t lineBreaks = 0; lineBreaks < endLength;) {
        if (header.size() == kMaxHeaderLength) return fail(kBadHeader, "응답 메시지의 헤더가 너무 깁니다.");
        u8 byte = 0;
        const Socket::Transfer transfer = m_socket.receive(&byte, 1, exchangeDeadline(false));
        if (transfer.count == 0) return failReceiving(transfer);
        header += static_cast<char>(byte);
        lineBreaks = isLineBreak(header.back()) ? lineBreaks + 1 : 0;
    }
    return 0;
}

void CTCPComm::logChunk(const LogLine& line, const char* label, ByteView chunk, Logging logging) {
    if (logging == Logging::Contents) {
        logData(line, label, chunk);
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
