#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orvane::launcher::testing {

// The processes started by startup are detached, so a test finds them by a
// variable it puts into startup's environment, which every descendant
// inherits: name=value.
class TaggedProcesses {
public:
    static constexpr const char* variable = "ORVANE_LAUNCHER_TEST_TAG";

    explicit TaggedProcesses(std::string tag) : tag_(std::move(tag)) {}

    const std::string& tag() const { return tag_; }

    // The processes of this user that carry the tag now.
    std::vector<pid_t> find() const;

    // Waits until every tagged process has ended; false when some are still
    // running at the deadline.
    bool waitUntilGone(std::chrono::milliseconds deadline) const;

    // Kills whatever still carries the tag.
    void killAll() const;

private:
    std::string tag_;
};

} // namespace orvane::launcher::testing
