#pragma once

namespace Halyard::test {

/// Hosts that a system resolver reads as 127.0.0.1 (or 0.0.0.0, which reaches the same loopback) but that are not
/// four dotted-decimal octets: octal, hexadecimal, fewer parts, one number, leading zeros, a trailing dot.
inline constexpr const char* kOtherNumericHosts[] = {
    "0177.0.0.1",   "127.1",      "127.0.1",         "2130706433", "0x7f.0.0.1", "0x7f000001", "0",
    "017700000001", "127.0.0.01", "127.000.000.001", "0x7F.1",     "0177.1",     "127.0.0.1.",
};

}  // namespace Halyard::test
