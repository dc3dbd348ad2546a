#pragma once

#include "Platform/Types.h"

namespace Halyard::platform {

/// The numbers by which the operating system knows the calling process and thread. Never cached: a fork shows.
u32 processId();
u32 threadId();

/// The locks of the process that a fork must find free, in the order in which they nest: a lock may be held while one
/// of a later rank is taken, never the other way round.
enum class ForkRank { CardSlots, TokenModules, TokenLogins, LogPath, Zone, EntropyPool, Loader, Count };

/// A lock that fork() takes before it copies the process and lets go after, in the parent (`give`) and in the child
/// (`renew`, which may make it anew where the child cannot unlock it), so that the child finds every lock free and the
/// data under it whole, whatever the other threads were doing. Locks of several ranks are taken in the order of their
/// ranks. Called while the library is loaded, one lock a rank; nothing on Windows, which has no fork.
void holdAcrossFork(ForkRank rank, void (*take)(), void (*give)(), void (*renew)());

}  // namespace Halyard::platform
