/*
 * Runs shell commands in child processes, either to their end or beside the test. Both ways go
 * through start(), which forks a shell with its input empty and its output sent to files in a
 * scratch folder. tryCommand() waits and reads the files afterwards, while BackgroundProcess keeps
 * the process number and can read its file at any time. A process number of 0 there means that the
 * program is gone and has been reaped.
 */
#include "support/peers/Process.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "support/TcpServer.h"

namespace Halyard::test {
namespace {

using namespace std::chrono_literals;

constexpr int kCommandNotFound = 127;

pid_t start(const std::string& command, const std::string& folder, const std::string& redirections) {
    // The redirections come first so that a failing cd is reported in the captured output too. It
    // then ends the script, and the command does not run in the wrong folder.
    const std::string script =
        "exec </dev/null " + redirections + "; PATH=$PATH:/usr/sbin; cd " + shellQuote(folder) + " || exit; " + command;
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("cannot start " + command);
    if (pid == 0) {
        // The kernel sends the signal when the thread that forked ends, so a background program
        // has to be started from a thread that outlives its use.
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // even a test that crashes leaves nothing behind
        // Sockets and files of the test would otherwise stay open for as long as the child runs.
        closefrom(STDERR_FILENO + 1);
        execl("/bin/sh", "sh", "-c", script.c_str(), nullptr);
        // Reached only when the shell cannot be started. _exit() skips the exit handlers and
        // buffered output that the child has copied from the test.
        _exit(kCommandNotFound);
    }
    return pid;
}

}  // namespace

CommandResult tryCommand(const std::string& command, const std::string& folder) {
    const TempDir scratch;
    const std::string redirections = ">" + shellQuote(scratch.path("out")) + " 2>" + shellQuote(scratch.path("err"));
    int status = 0;
    waitpid(start(command, folder, redirections), &status, 0);
    CommandResult result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(scratch.get("out").text()),
                         std::string(scratch.get("err").text())};
    // The shell gives the same status for a missing program, so this throws even where the caller
    // expects a failure and would take it for one.
    if (result.status == kCommandNotFound) throw std::runtime_error(result.errors);
    return result;
}

std::string runCommand(const std::string& command, const std::string& folder) {
    const CommandResult result = tryCommand(command, folder);
    if (result.status != 0) {
        throw std::runtime_error(command + "\nended with " + std::to_string(result.status) + ":\n" + result.errors +
                                 result.output);
    }
    return result.output;
}

std::string shellQuote(std::string_view text) {
    std::string word = "'";
    // A quote closes the word, adds an escaped quote and opens the word again: it's becomes
    // 'it'\''s'.
    for (const char c : text) word += c == '\'' ? "'\\''" : std::string(1, c);
    return word + "'";
}

// With exec the program takes the place of the shell, so m_pid is the program itself and stop()
// does not kill just a shell around it.
BackgroundProcess::BackgroundProcess(const std::string& command, const std::string& folder)
    : m_pid(start("exec " + command, folder, ">" + shellQuote(m_scratch.put("out", "")) + " 2>&1")) {}

void BackgroundProcess::waitForPort(int port) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!isListening(port)) {
        // waitpid() gives 0 while the program runs. Otherwise it is already reaped, and m_pid is
        // cleared so that stop() cannot signal a number the system has since given to another
        // process.
        if (waitpid(m_pid, nullptr, WNOHANG) != 0) m_pid = 0;
        if (m_pid == 0 || std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("the server did not start:\n" + output());
        }
        std::this_thread::sleep_for(10ms);
    }
}

std::string BackgroundProcess::output() const {
    return std::string(m_scratch.get("out").text());
}

void BackgroundProcess::stop() {
    if (m_pid == 0) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = 0;
}

}  // namespace Halyard::test
