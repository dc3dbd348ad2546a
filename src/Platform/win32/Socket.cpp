#include "Platform/Socket.h"

#include "Platform/win32/Win32.h"

#include <winsock2.h>

namespace Halyard::platform {

int Socket::startUp() {
    WSADATA library{};
    return WSAStartup(MAKEWORD(1, 1), &library);
}

int Socket::resolveName(const char* host, std::vector<Ipv4Address>& addresses) {
    const hostent* found = gethostbyname(host);  // the answer belongs to this thread
    if (!found) return lastError();
    if (found->h_length != sizeof(Ipv4Address)) return WSANO_DATA;
    for (char** each = found->h_addr_list; *each; ++each) {
        Ipv4Address address = 0;
        std::memcpy(&address, *each, sizeof address);
        addresses.push_back(address);
    }
    return 0;
}

int Socket::hostNotFoundError() {
    return WSAHOST_NOT_FOUND;
}

int Socket::open() {
    close();
    m_handle = static_cast<std::intptr_t>(socket(AF_INET, SOCK_STREAM, 0));
    u_long nonBlocking = 1;
    return m_handle == kClosed || ioctlsocket(m_handle, FIONBIO, &nonBlocking) != 0 ? lastError() : 0;
}

void Socket::close() {
    if (m_handle != kClosed) closesocket(m_handle);
    m_handle = kClosed;
}

int Socket::beginConnect(Ipv4Address address, u16 port) {
    sockaddr_in peer{.sin_family = AF_INET, .sin_port = htons(port)};
    peer.sin_addr.s_addr = address;
    return ::connect(m_handle, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
}

int Socket::connectResult() {
    int error = 0;
    int size = sizeof error;
    return getsockopt(m_handle, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) == 0 ? error
                                                                                                   : lastError();
}

i64 Socket::trySend(ByteView bytes) {
    return ::send(m_handle, bytes.text().data(), chunkOf(bytes.size()), 0);
}

i64 Socket::tryReceive(u8* buffer, size_t size) {
    return recv(m_handle, reinterpret_cast<char*>(buffer), chunkOf(size), 0);
}

int Socket::poll(Direction direction, int milliseconds) {
    fd_set ready{.fd_count = 1, .fd_array = {static_cast<SOCKET>(m_handle)}};
    fd_set refused = ready;  // a failed connection shows as an exception alone
    timeval limit{.tv_sec = milliseconds / 1000, .tv_usec = milliseconds % 1000 * 1000};
    return direction == Direction::In ? select(0, &ready, nullptr, nullptr, &limit)
                                      : select(0, nullptr, &ready, &refused, &limit);
}

int Socket::lastError() {
    return WSAGetLastError();
}

int Socket::timeoutError() {
    return WSAETIMEDOUT;
}

bool Socket::meansTryAgain(int error) {
    return error == WSAEWOULDBLOCK;
}

}  // namespace Halyard::platform
