#include "support/TcpServer.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <fstream>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>

namespace Halyard::test {
namespace {

using namespace std::chrono_literals;

#ifdef _WIN32
using Socket = SOCKET;
constexpr int kSendFlags = 0;
const auto closeSocket = closesocket;

Socket openSocket() {
    WSADATA ignored;
    WSAStartup(MAKEWORD(2, 2), &ignored);
    return socket(AF_INET, SOCK_STREAM, 0);
}
#else
using Socket = int;
constexpr int kSendFlags = MSG_NOSIGNAL | MSG_DONTWAIT;
const auto closeSocket = close;

Socket openSocket() {
    return socket(AF_INET, SOCK_STREAM, 0);
}
#endif

constexpr size_t kChunk = 16384;
/// How soon a waiting server notices that it is to stop.
constexpr std::chrono::microseconds kStopCheck = 5ms;

enum class Direction { In, Out };

/// False once the server is stopping and the socket is still not ready.
bool waitUntilReady(Socket socket, Direction direction, const std::atomic<bool>& stopping) {
    do {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(socket, &set);
        timeval limit{0, kStopCheck.count()};
        const bool in = direction == Direction::In;
        if (select(static_cast<int>(socket) + 1, in ? &set : nullptr, in ? nullptr : &set, nullptr, &limit) > 0)
            return true;
    } while (!stopping);
    return false;
}

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u16>(port));
    return address;
}

int bindToFreePort(Socket socket) {
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    if (bind(socket, generic, size) != 0 || getsockname(socket, generic, &size) != 0) {
        throw std::runtime_error("cannot bind a loopback port");
    }
    return ntohs(address.sin_port);
}

}  // namespace

ByteString Connection::receive(size_t count) {
    std::string bytes;
    char chunk[kChunk];
    while (bytes.size() < count && waitUntilReady(m_socket, Direction::In, m_stopping)) {
        const auto received = recv(m_socket, chunk, static_cast<int>(std::min(kChunk, count - bytes.size())), 0);
        if (received <= 0) break;
        bytes.append(chunk, received);
    }
    return ByteString(bytes);
}

ByteString Connection::receiveUntil(ByteView mark) {
    std::string bytes;
    while (!bytes.ends_with(mark.text())) {
        const ByteString next = receive(1);
        if (next.empty()) break;
        bytes += next.text();
    }
    return ByteString(bytes);
}

bool Connection::send(ByteView bytes) {
    while (!bytes.empty() && waitUntilReady(m_socket, Direction::Out, m_stopping)) {
        const std::string_view chunk = bytes.first(kChunk).text();
        const auto sent = ::send(m_socket, chunk.data(), static_cast<int>(chunk.size()), kSendFlags);
        if (sent <= 0) break;
        bytes = bytes.from(sent);
    }
    return bytes.empty();
}

void Connection::trickle(ByteView bytes, std::chrono::milliseconds pause) {
    for (size_t i = 0; i < bytes.size() && !m_stopping && send(bytes.sub(i, 1)); ++i)
        std::this_thread::sleep_for(pause);
}

void Connection::stall() {
    while (!receive(kChunk).empty()) continue;
}

void Connection::freeze() {
    while (!m_stopping) std::this_thread::sleep_for(kStopCheck);
}

TcpServer::TcpServer(Script script) {
    const Socket listener = openSocket();
    m_port = bindToFreePort(listener);
    listen(listener, SOMAXCONN);
    m_thread = std::thread(&TcpServer::serve, this, listener, std::move(script));
}

void TcpServer::stop() {
    m_stopping = true;
    if (m_thread.joinable()) m_thread.join();
}

void TcpServer::serve(std::intptr_t listener, const Script& script) {
    while (waitUntilReady(listener, Direction::In, m_stopping)) {
        const Socket socket = accept(listener, nullptr, nullptr);
        if (socket == static_cast<Socket>(-1)) break;
        const int on = 1;
        setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
        ++m_connections;
        Connection connection(socket, m_stopping);
        script(connection);
        closeSocket(socket);
    }
    closeSocket(listener);
}

/// The first port that the system hands out by itself, to a bind to port 0 and to a connection's own end: Linux's
/// default, unless the machine says otherwise; Windows starts higher.
int firstEphemeralPort() {
    constexpr int kLinuxDefault = 32768;
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    int first = 0;
    return range >> first && first > 0 ? first : kLinuxDefault;
}

// A server that another program starts binds the port some time after this one is let go. A port that the system
// hands out itself may be taken in that time by any connection or server of the tests that run beside it; so the port
// is drawn below those, where only another draw like this one could take it first.
int unusedPort() {
    constexpr int kLowest = 10000;
    constexpr int kDraws = 64;
    static std::mutex mutex;
    static std::mt19937 random{std::random_device{}()};
    const std::lock_guard lock(mutex);
    const int highest = std::min(firstEphemeralPort(), 32768) - 1;
    for (int draw = 0; draw < kDraws && highest > kLowest; ++draw) {
        const int port = std::uniform_int_distribution(kLowest, highest)(random);
        const Socket socket = openSocket();
        const sockaddr_in address = loopback(port);
        const bool isFree = bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        closeSocket(socket);
        if (isFree && !isListening(port)) return port;
    }
    const Socket socket = openSocket();
    const int port = bindToFreePort(socket);
    closeSocket(socket);
    return port;
}

bool isListening(int port) {
    const Socket socket = openSocket();
    const sockaddr_in address = loopback(port);
    const bool connected = connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    closeSocket(socket);
    return connected;
}

}  // namespace Halyard::test
