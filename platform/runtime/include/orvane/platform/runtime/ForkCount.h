#pragma once

namespace orvane::platform {

// How many times this process is a fork() child of the one that first
// asked. What a process keeps open for itself (kept connections, locked
// files) must not be used by a child: a holder notes the count and drops
// its keep when the count has changed. Counted by a fork handler rather than
// by comparing getpid(), which would be a system call on every use.
unsigned forksSoFar();

} // namespace orvane::platform
