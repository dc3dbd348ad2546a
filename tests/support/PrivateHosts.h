#pragma once

#include <functional>
#include <string>

namespace Halyard::test {

/// Runs `check` in a child process that looks host names up in `hosts` alone, written as /etc/hosts is: the child has
/// a mount namespace of its own (and, when it lacks the right to make one, a user namespace that grants it),
/// in which files of its own are bound over /etc/hosts and /etc/nsswitch.conf; the machine's files are left as they
/// are. Gives the empty string when `check` ran and recorded no failure (the child prints what failed), otherwise
/// what went wrong. Linux only.
std::string runWithHosts(const std::string& hosts, const std::function<void()>& check);

/// How the outcome of runWithHosts begins when the machine cannot give the child its namespace (no right to make one,
/// no /etc/hosts to bind over, a / that is no mount point, as in some chroots): the test is to be skipped, saying why.
inline constexpr const char* kNoPrivateHosts = "no private /etc/hosts could be made: ";

}  // namespace Halyard::test
