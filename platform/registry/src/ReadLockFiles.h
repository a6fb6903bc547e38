#pragma once

#include <string>

namespace orvane::platform::registry {

// Lock files this thread keeps open between reads, so that a read takes and
// drops its shared lock without opening and closing the lock file each
// time. Each thread keeps its own descriptors: a flock belongs to the open
// file, and threads sharing one would drop each other's locks. A child made
// by fork leaves the descriptors it inherited alone for the same reason.
class ReadLockFiles {
public:
    // A descriptor of the lock file at path, kept open from an earlier call
    // or opened now; -1 with errno set when it cannot be opened. While
    // marked in use it is never closed to make room for another.
    static int open(const std::string& path);
    static void setInUse(int fd, bool inUse);
    // Whether the file now at path is the one the kept descriptor has open:
    // a lock file removed and made again would lock nobody out.
    static bool stillAt(const std::string& path);
    // Closes the descriptor kept for path.
    static void forget(const std::string& path);
};

} // namespace orvane::platform::registry
