#include "Platform/Socket.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "Platform/Calendar.h"
#include "Platform/Clock.h"

namespace Halyard::platform {
namespace {

constexpr i64 kMillisecondsPerSecond = 1000;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

/// What a host name or a dotted address is spelt with (RFC 1123, 2.1; RFC 3986, 3.2.2 unreserved).
bool isHostCharacter(char c) {
    return isHexDigit(c) || (c >= 'g' && c <= 'z') || (c >= 'G' && c <= 'Z') || c == '-' || c == '.' || c == '_' ||
           c == '~';
}

/// What a resolver reads as a number: decimal, octal or "0x" hexadecimal digits.
bool isNumber(std::string_view label) {
    if (label.starts_with("0x") || label.starts_with("0X"))
        return std::all_of(label.begin() + 2, label.end(), isHexDigit);
    return !label.empty() && std::all_of(label.begin(), label.end(), isDigit);
}

/// One to three decimal digits, no leading zero, at most 255.
std::optional<u32> decimalOctet(std::string_view part) {
    constexpr size_t kMaxDigits = 3;
    constexpr u32 kMaxOctet = 255;
    if (part.empty() || part.size() > kMaxDigits || !std::all_of(part.begin(), part.end(), isDigit)) return {};
    if (part.size() > 1 && part[0] == '0') return {};
    u32 value = 0;
    for (const char c : part) value = value * 10 + static_cast<u32>(c - '0');
    return value <= kMaxOctet ? std::optional(value) : std::nullopt;
}

/// The four octets in network byte order, where `text` is dotted decimal.
std::optional<Ipv4Address> dottedDecimal(std::string_view text) {
    constexpr size_t kOctets = 4;
    std::array<u8, kOctets> octets{};
    for (size_t i = 0; i < kOctets; ++i) {
        const bool isLast = i + 1 == kOctets;
        const size_t end = isLast ? text.size() : text.find('.');
        if (end == std::string_view::npos) return {};
        const std::optional<u32> octet = decimalOctet(text.substr(0, end));
        if (!octet) return {};
        octets[i] = static_cast<u8>(*octet);
        text.remove_prefix(isLast ? end : end + 1);
    }
    Ipv4Address address = 0;
    std::memcpy(&address, octets.data(), sizeof address);
    return address;
}

i64 nowInMilliseconds() {
    return monotonicNanoseconds() / (kNanosecondsPerSecond / kMillisecondsPerSecond);
}

}  // namespace

Deadline Deadline::after(int seconds) {
    return {.milliseconds = nowInMilliseconds() + i64{seconds} * kMillisecondsPerSecond};
}

i64 Deadline::left() const {
    return std::max<i64>(milliseconds - nowInMilliseconds(), 0);
}

Socket::HostForm Socket::hostForm(std::string_view host) {
    if (dottedDecimal(host)) return HostForm::Ipv4;
    // A resolver asked for IPv4 takes an IPv6 literal that maps an IPv4 address ("::ffff:7f00:1"), with or without a
    // zone, and reads other syntax in a blank, a '%' or a bracket: none is a name.
    if (host.empty() || !std::all_of(host.begin(), host.end(), isHostCharacter)) return HostForm::Other;
    if (host.ends_with('.')) host.remove_suffix(1);
    const size_t dot = host.rfind('.');
    return isNumber(dot == std::string_view::npos ? host : host.substr(dot + 1)) ? HostForm::OtherNumber
                                                                                 : HostForm::Name;
}

Ipv4Address Socket::parseAddress(std::string_view dotted) {
    return dottedDecimal(dotted).value_or(0);
}

int Socket::resolve(const char* host, Ipv4Address& address) {
    std::vector<Ipv4Address> addresses;
    if (const int error = resolveAll(host, addresses)) return error;
    address = addresses.front();
    return 0;
}

int Socket::resolveAll(const char* host, std::vector<Ipv4Address>& addresses) {
    addresses.clear();
    switch (hostForm(host)) {
        case HostForm::Ipv4: addresses.push_back(parseAddress(host)); return 0;
        case HostForm::OtherNumber:
        case HostForm::Other: return hostNotFoundError();
        case HostForm::Name: break;
    }
    if (const int error = resolveName(host, addresses)) return error;
    return addresses.empty() ? hostNotFoundError() : 0;
}

int Socket::connect(Ipv4Address address, u16 port, Deadline deadline) {
    if (beginConnect(address, port) == 0) return 0;
    if (const int error = lastError(); !meansTryAgain(error)) return error;
    const Transfer wait = await(Direction::Out, deadline);
    return wait.outcome == Outcome::Done ? connectResult() : wait.error;
}

int Socket::connectToAny(const std::vector<Ipv4Address>& addresses, u16 port, Deadline deadline) {
    int error = timeoutError();
    for (const Ipv4Address address : addresses) {
        if (deadline.left() <= 0) return timeoutError();
        if ((error = open()) != 0) return error;
        if ((error = connect(address, port, deadline)) == 0) return 0;
    }
    close();
    return error;
}

Socket::Transfer Socket::send(ByteView bytes, Deadline deadline) {
    return transfer(Direction::Out, deadline, [&] { return trySend(bytes); });
}

Socket::Transfer Socket::receive(u8* buffer, size_t size, Deadline deadline) {
    return transfer(Direction::In, deadline, [&] { return tryReceive(buffer, size); });
}

template <class Attempt>
Socket::Transfer Socket::transfer(Direction direction, Deadline deadline, Attempt attempt) {
    while (true) {
        const i64 count = attempt();
        if (count > 0) return {.count = static_cast<size_t>(count)};
        if (count == 0) return {.outcome = Outcome::Closed};
        if (const int error = lastError(); !meansTryAgain(error)) return {.outcome = Outcome::Failed, .error = error};
        if (const Transfer wait = await(direction, deadline); wait.outcome != Outcome::Done) return wait;
    }
}

Socket::Transfer Socket::await(Direction direction, Deadline deadline) {
    for (i64 left = deadline.left(); left > 0; left = deadline.left()) {
        const int ready = poll(direction, static_cast<int>(std::min<i64>(left, std::numeric_limits<int>::max())));
        if (ready > 0) return {};
        if (ready < 0 && !meansTryAgain(lastError())) return {.outcome = Outcome::WaitFailed, .error = lastError()};
    }
    return {.outcome = Outcome::TimedOut, .error = timeoutError()};
}

}  // namespace Halyard::platform
