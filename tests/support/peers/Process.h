#pragma once

#include <string>

#include "support/Files.h"

// Commands are lines for /bin/sh. A program that is missing fails the test.

namespace Halyard::test {

struct CommandResult {
    int status = 0;
    std::string output;
    std::string errors;
};

/// Runs a command to its end, in `folder` if one is given.
CommandResult tryCommand(const std::string& command, const std::string& folder = ".");
/// The standard output of a command that has to succeed.
std::string runCommand(const std::string& command, const std::string& folder = ".");
/// The text as one word of a command.
std::string shellQuote(std::string_view text);

/// A program that runs beside the test and does not outlive this object.
class BackgroundProcess {
public:
    /// `command` is one program with its arguments (`env` sets variables); it has to stay in the foreground.
    explicit BackgroundProcess(const std::string& command, const std::string& folder = ".");
    ~BackgroundProcess() { stop(); }

    /// Waits until the program listens on a loopback port; fails with its output if it ends first.
    void waitForPort(int port);
    /// What it has written so far, to either stream.
    std::string output() const;
    void stop();

private:
    TempDir m_scratch;
    int m_pid;
};

}  // namespace Halyard::test
