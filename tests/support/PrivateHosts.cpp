/*
 * Runs a check in a forked child that sees its own /etc/hosts and a name service switch that looks
 * hosts up in the files only. The child enters a mount namespace, binds temporary files over both
 * and runs the check; the parent's view of /etc does not change. A pipe carries the reason when
 * this setup fails, and the exit code carries the outcome of the check.
 */
#include "support/PrivateHosts.h"

#if defined(__linux__)

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Halyard::test {
namespace {

constexpr int kCheckFailed = 1;
// Kept apart from a failed check, so that the parent can tell a machine that allows no namespace
// from a check that went wrong.
constexpr int kNoNamespace = 2;

std::string readFile(const char* path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // A file that cannot be opened gives the same empty string as an empty one.
    return in ? text.str() : std::string();
}

/// The machine's name service switch with every host name looked up in the files only.
std::string filesOnlyForHosts(const std::string& nsswitch) {
    std::istringstream lines(nsswitch);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        // Leading blanks are skipped before the comparison, so "  hosts: files dns" is dropped as
        // well, while "#hosts:" is kept.
        if (line.find_first_not_of(" \t") != std::string::npos &&
            line.substr(line.find_first_not_of(" \t"), 6) == "hosts:") {
            continue;
        }
        kept += line + '\n';
    }
    return kept + "hosts: files\n";
}

bool writeTo(const char* path, const std::string& text) {
    FILE* file = std::fopen(path, "w");
    if (!file) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Closing counts as part of the write, since buffered text may reach the kernel only then, as
    // may its refusal of a mapping.
    return std::fclose(file) == 0 && written;
}

/// In the child: a mount namespace, by way of a user namespace, whose root may make one, when this process may not.
std::string enterMountNamespace() {
    if (unshare(CLONE_NEWNS) == 0) return {};
    const int refused = errno;
    if (refused != EPERM) return std::string("unshare(CLONE_NEWNS): ") + std::strerror(refused);
    // Read before the user namespace is entered: inside it, until a mapping is written, both would
    // read as the overflow ID.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        return std::string("unshare(CLONE_NEWNS): ") + std::strerror(refused) +
               ", and unshare(CLONE_NEWUSER | CLONE_NEWNS): " + std::strerror(errno);
    }
    // An unprivileged process may write gid_map only after setgroups is denied, hence the order.
    // The line "0 1000 1" makes user 1000 outside root inside, for one ID.
    if (!writeTo("/proc/self/setgroups", "deny") || !writeTo("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !writeTo("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        return std::string("mapping the user namespace: ") + std::strerror(errno);
    }
    return {};
}

std::string bindOver(const std::string& source, const char* target) {
    if (mount(source.c_str(), target, nullptr, MS_BIND, nullptr) == 0) return {};
    return "binding " + source + " over " + target + ": " + std::strerror(errno);
}

[[noreturn]] void runChild(int report, const std::string& hosts, const std::string& nsswitch,
                           const std::function<void()>& check) {
    alarm(120);  // a check that hangs ends the child, not the run
    std::string refused = enterMountNamespace();
    // A new namespace copies the propagation of its mounts. Where / is shared, the binds below
    // would spread to the rest of the machine, so this has to come before them.
    if (refused.empty() && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        refused = std::string("making / private (MS_REC | MS_PRIVATE): ") + std::strerror(errno);
    }
    if (refused.empty()) refused = bindOver(hosts, "/etc/hosts");
    if (refused.empty()) refused = bindOver(nsswitch, "/etc/nsswitch.conf");
    if (!refused.empty()) {
        [[maybe_unused]] const ssize_t written = write(report, refused.data(), refused.size());
        _exit(kNoNamespace);
    }
    // Closing the pipe ends the parent's reading with nothing read, which says that the setup
    // succeeded.
    close(report);
    // Whatever the check throws, the child ends here, and never runs the rest of the suite beside its parent.
    int code = kCheckFailed;
    try {
        check();
        // A failed assertion in the child marks only the child's copy of the test, so the exit
        // code has to take it to the parent.
        code = testing::Test::HasFailure() ? kCheckFailed : 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "the check threw: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "the check threw\n");
    }
    // _exit does not flush stdio, and the messages of failed assertions would be lost.
    std::fflush(nullptr);
    _exit(code);
}

}  // namespace

// An empty result means that the check ran and passed; otherwise the text says what went wrong.
std::string runWithHosts(const std::string& hosts, const std::function<void()>& check) {
    const std::string machineSwitch = readFile("/etc/nsswitch.conf");
    if (machineSwitch.empty()) return "no /etc/nsswitch.conf to stand in for";
    std::string folder = (std::filesystem::temp_directory_path() / "lark-hosts-XXXXXX").string();
    if (!mkdtemp(folder.data())) return std::string("mkdtemp: ") + std::strerror(errno);
    const std::string hostsFile = folder + "/hosts";
    const std::string switchFile = folder + "/nsswitch.conf";
    std::string outcome;
    int report[2];
    if (!writeTo(hostsFile.c_str(), hosts) || !writeTo(switchFile.c_str(), filesOnlyForHosts(machineSwitch))) {
        outcome = "writing the files of the namespace in " + folder;
    } else if (pipe2(report, O_CLOEXEC) != 0) {
        outcome = std::string("pipe2: ") + std::strerror(errno);
    } else {
        // Output still buffered at the fork would be printed twice, once by each process.
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            close(report[0]);
            runChild(report[1], hostsFile, switchFile, check);
        }
        // While the parent holds a writing end itself, the loop below would never see the end of
        // the pipe.
        close(report[1]);
        char buffer[512];
        for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) > 0;) outcome.append(buffer, size_t(got));
        close(report[0]);
        int status = 0;
        if (child < 0) {
            outcome = std::string("fork: ") + std::strerror(errno);
        } else if (waitpid(child, &status, 0) != child) {
            outcome = std::string("waitpid: ") + std::strerror(errno);
        } else if (WIFEXITED(status) && WEXITSTATUS(status) == kNoNamespace) {
            // The prefix marks a machine that cannot give the namespace, followed by the reason
            // from the pipe.
            outcome = kNoPrivateHosts + outcome;
        } else if (WIFEXITED(status) && WEXITSTATUS(status) == kCheckFailed) {
            outcome = "the check failed in the child that sees the private /etc/hosts";
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            // The raw status also covers a death by signal: a child ended by its alarm gives 14,
            // SIGALRM.
            outcome = "the child that sees the private /etc/hosts ended with status " + std::to_string(status);
        }
    }
    std::filesystem::remove_all(folder);
    return outcome;
}

}  // namespace Halyard::test

#endif  // namespaces are Linux's
