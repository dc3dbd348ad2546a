#pragma once

namespace Halyard::test {

/// Makes getrandom fail with ENOSYS for the calling thread from now on, as it does under an old kernel or a strict
/// sandbox; the other threads keep it. The library draws all of its random bytes by getrandom and has no other source,
/// so this leaves the thread without any. Ends the process if the filter cannot be installed.
void denyEntropyToThisThread();

}  // namespace Halyard::test
