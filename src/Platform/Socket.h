#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "Platform/ByteView.h"

namespace Halyard::platform {

/// In network byte order.
using Ipv4Address = u32;

/// A moment of the monotonic clock by which an operation gives up, so that one limit can bound several waits.
struct Deadline {
    static Deadline after(int seconds);
    /// Milliseconds left, 0 once it has passed.
    i64 left() const;
    /// What is left as the seconds and microseconds of a system library's time-out struct; nothing once it has passed.
    template <class Timeval>
    std::optional<Timeval> leftAs() const {
        const i64 remaining = left();
        if (remaining <= 0) return std::nullopt;
        constexpr i64 kPerSecond = 1000;
        using Seconds = decltype(Timeval::tv_sec);
        using Microseconds = decltype(Timeval::tv_usec);
        return Timeval{static_cast<Seconds>(remaining / kPerSecond),
                       static_cast<Microseconds>(remaining % kPerSecond * kPerSecond)};
    }

    i64 milliseconds = 0;
};

/// The client end of a TCP connection over IPv4. No operation waits past its deadline, and none raises a signal.
/// An `int` result is 0 or the error code of the socket library.
class Socket {
public:
    enum class Outcome { Done, TimedOut, Closed, WaitFailed, Failed };

    struct Transfer {
        Outcome outcome = Outcome::Done;
        size_t count = 0;  ///< at least 1 when Done
        int error = 0;
    };

    Socket() = default;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() { close(); }

    /// How the host of a URL reads. RFC 3986 (3.2.2) takes an IPv4 address in dotted-decimal form alone, four
    /// octets of one to three digits without a leading zero (as inet_pton reads it); a system resolver also takes
    /// octal, hexadecimal, fewer parts and one number, which the RFC reads as a registered name. A host whose last
    /// label is a number in any base (a trailing dot aside) is such a form, and is refused. So is a host spelt with
    /// anything but letters, digits and "-._~" (Other): an IPv6 literal, which a resolver asked for IPv4 reads as the
    /// IPv4 address it maps, a blank, a '%', a bracket, or nothing at all.
    enum class HostForm { Name, Ipv4, OtherNumber, Other };
    static HostForm hostForm(std::string_view host);

    /// Starts the socket library, where the system has one to start. It is never shut down.
    static int startUp();
    /// The first address of a host.
    static int resolve(const char* host, Ipv4Address& address);
    /// Every address of a host, in the resolver's order; at least one when 0. An IPv4 address is itself; a host of
    /// another numeric form fails without a look-up.
    static int resolveAll(const char* host, std::vector<Ipv4Address>& addresses);

    int open();
    int connect(Ipv4Address address, u16 port, Deadline deadline);
    /// Tries each address in turn, all under the one deadline, until one connects; the error of the last otherwise.
    int connectToAny(const std::vector<Ipv4Address>& addresses, u16 port, Deadline deadline);
    /// The system's handle, which release() gives up to whoever takes it over.
    std::intptr_t handle() const { return m_handle; }
    void release() { m_handle = kClosed; }
    /// Sends as much of `bytes`, which is not empty, as the system takes at once.
    Transfer send(ByteView bytes, Deadline deadline);
    /// Receives what has arrived, up to `size`, which is not 0.
    Transfer receive(u8* buffer, size_t size, Deadline deadline);
    void close();

private:
    enum class Direction { In, Out };

    static constexpr std::intptr_t kClosed = -1;

    template <class Attempt>
    Transfer transfer(Direction direction, Deadline deadline, Attempt attempt);
    Transfer await(Direction direction, Deadline deadline);

    /// Dotted decimal, which hostForm has found.
    static Ipv4Address parseAddress(std::string_view dotted);
    // What each system provides. None but poll blocks; a result of -1 leaves its reason in lastError.
    int beginConnect(Ipv4Address address, u16 port);
    int connectResult();
    i64 trySend(ByteView bytes);
    i64 tryReceive(u8* buffer, size_t size);
    int poll(Direction direction, int milliseconds);
    static int resolveName(const char* host, std::vector<Ipv4Address>& addresses);
    static int hostNotFoundError();
    static int lastError();
    static int timeoutError();
    static bool meansTryAgain(int error);

    std::intptr_t m_handle = kClosed;
};

}  // namespace Halyard::platform
