#pragma once

#include <filesystem>
#include <orvane/platform/runtime/UniqueFd.h>

namespace orvane::app {

// The per-user lock that makes the main program a single instance: an
// exclusive flock on "orvane.lock" in the private runtime folder, taken
// before anything else and held for the whole run. Two copies started at
// the same moment cannot both get it; the system drops it when the holder
// ends, however it ends.
class SingleInstanceLock {
public:
    enum class Result {
        acquired, // this is the first instance
        heldByOther,
        failed, // the runtime folder or the lock file is unusable
    };

    // Tries once, without waiting; the folder defaults to the runtime folder.
    Result acquire();
    Result acquire(const std::filesystem::path& folder);
    bool held() const { return static_cast<bool>(fd_); }

private:
    platform::UniqueFd fd_;
};

} // namespace orvane::app
