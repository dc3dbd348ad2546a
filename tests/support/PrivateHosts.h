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

}  // namespace Halyard::test
