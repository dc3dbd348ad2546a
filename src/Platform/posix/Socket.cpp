#include "Platform/Socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace Halyard::platform {

int Socket::startUp() {
    return 0;
}

int Socket::resolveName(const char* host, std::vector<Ipv4Address>& addresses) {
    const addrinfo wanted{.ai_family = AF_INET, .ai_socktype = SOCK_STREAM};
    addrinfo* found = nullptr;
    if (const int error = getaddrinfo(host, nullptr, &wanted, &found)) return error;
    for (const addrinfo* each = found; each; each = each->ai_next) {
        addresses.push_back(reinterpret_cast<const sockaddr_in*>(each->ai_addr)->sin_addr.s_addr);
    }
    freeaddrinfo(found);
    return 0;
}

int Socket::hostNotFoundError() {
    return EAI_NONAME;
}

int Socket::open() {
    close();
    m_handle = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    return m_handle == kClosed ? errno : 0;
}

void Socket::close() {
    if (m_handle != kClosed) ::close(static_cast<int>(m_handle));
    m_handle = kClosed;
}

int Socket::beginConnect(Ipv4Address address, u16 port) {
    const sockaddr_in peer{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {address}};
    return ::connect(static_cast<int>(m_handle), reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
}

int Socket::connectResult() {
    int error = 0;
    socklen_t size = sizeof error;
    return getsockopt(static_cast<int>(m_handle), SOL_SOCKET, SO_ERROR, &error, &size) == 0 ? error : errno;
}

i64 Socket::trySend(ByteView bytes) {
    return ::send(static_cast<int>(m_handle), bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

i64 Socket::tryReceive(u8* buffer, size_t size) {
    return recv(static_cast<int>(m_handle), buffer, size, 0);
}

int Socket::poll(Direction direction, int milliseconds) {
    pollfd watched{.fd = static_cast<int>(m_handle)};
    watched.events = direction == Direction::In ? POLLIN : POLLOUT;
    return ::poll(&watched, 1, milliseconds);
}

int Socket::lastError() {
    return errno;
}

int Socket::timeoutError() {
    return ETIMEDOUT;
}

bool Socket::meansTryAgain(int error) {
    return error == EAGAIN || error == EINPROGRESS || error == EINTR;
}

}  // namespace Halyard::platform
