#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>  // also for std::chrono: <chrono> itself holds a text that CP949 cannot express

#include "support/Bytes.h"

namespace Halyard::test {

/// The server's end of one connection. Every call gives up when the client leaves or the server is destroyed.
class Connection {
public:
    /// Exactly `count` bytes, or fewer if the client stops sending.
    ByteString receive(size_t count);
    /// Everything up to and including `mark`.
    ByteString receiveUntil(ByteView mark);
    bool send(ByteView bytes);
    /// Sends a byte at a time.
    void trickle(ByteView bytes, std::chrono::milliseconds pause);
    /// Says nothing until the client hangs up; what it sends meanwhile is dropped.
    void stall();
    /// Neither reads nor writes for as long as the server lives, so that the client's sending blocks.
    void freeze();

private:
    friend class TcpServer;
    Connection(std::intptr_t socket, const std::atomic<bool>& stopping) : m_socket(socket), m_stopping(stopping) {}

    std::intptr_t m_socket;
    const std::atomic<bool>& m_stopping;
};

/// Listens on a free loopback port and, on a thread of its own, runs a script for each connection in turn. The
/// connection is closed when the script returns.
class TcpServer {
public:
    using Script = std::function<void(Connection&)>;
    static constexpr const char* kHost = "127.0.0.1";

    explicit TcpServer(Script script);
    ~TcpServer() { stop(); }

    int port() const { return m_port; }
    /// How many connections have been accepted.
    int connections() const { return m_connections; }
    /// Ends the script and closes the port. What the script wrote may be read safely afterwards.
    void stop();

private:
    void serve(std::intptr_t listener, const Script& script);

    int m_port = 0;
    std::atomic<int> m_connections = 0;
    std::atomic<bool> m_stopping = false;
    std::thread m_thread;
};

/// A loopback port on which nothing listens, below those that the system hands out itself, for a server that another
/// program is to start.
int unusedPort();
/// Whether something accepts connections on a loopback port.
bool isListening(int port);

}  // namespace Halyard::test
