#pragma once

#include <mutex>
#include <orvane/platform/runtime/UniqueFd.h>

namespace orvane::platform {

// The environment variable that names the inherited readiness pipe.
inline constexpr const char* kReadinessVariable = "ORVANE_IDLE_FD";

// The child's half of "wait until idle": a starter that waits for its child
// hands it a pipe named by ORVANE_IDLE_FD, and the child writes one byte
// there the first time its message loop has nothing to do.
//
// The variable is read once per process, while the program loads (before
// main, so before any thread could read the environment), and removed
// then, so the program's own children never see a number that means
// nothing to them. Only an open pipe above the standard streams is taken,
// and it is kept from the program's children: a stale number could name
// any file of the program by now, and a stray byte there would corrupt it.
class ReadinessSignal {
public:
    // This process's signal, as taken at load.
    static ReadinessSignal& ofProcess();

    // Takes the pipe that `value` (the variable's text) names when it is an
    // open pipe above the standard streams; otherwise the signal does nothing.
    explicit ReadinessSignal(const char* value);
    ReadinessSignal(const ReadinessSignal&) = delete;
    ReadinessSignal& operator=(const ReadinessSignal&) = delete;

    bool pending() const;
    // Writes the one byte and closes the pipe; later calls do nothing. Safe
    // from any thread.
    void signal();
    // Closes the pipe without the byte: the starter then waits for the end.
    void withdraw();
    // Keeps the byte back, for work of a thread of its own that a starter
    // must find done (the first walk of the watched folders): signal()
    // meanwhile only marks it due, and the last release() sends it.
    void hold();
    void release();

private:
    void write();

    mutable std::mutex mutex_;
    UniqueFd fd_;
    int holds_ = 0;
    bool due_ = false;
};

} // namespace orvane::platform
