#pragma once

#include <cerrno>
#include <chrono>
#include <poll.h>

namespace vestrel::testing {

// Whether the descriptor has bytes (or its end) to read before the
// deadline: a test's server waits on its peer this way, so that a peer that
// never writes fails the test instead of hanging it.
inline bool waitReadable(int fd, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
}

} // namespace vestrel::testing
