#include "Platform/Socket.h"

#include <algorithm>
#include <limits>

#include "Platform/Calendar.h"
#include "Platform/Clock.h"

namespace Halyard::platform {
namespace {

constexpr i64 kMillisecondsPerSecond = 1000;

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
