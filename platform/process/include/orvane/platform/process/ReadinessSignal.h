#pragma once

namespace orvane::platform::process {

// The environment variable that names the inherited readiness pipe.
inline constexpr const char* readinessVariable = "ORVANE_IDLE_FD";

// The child's half of "wait until idle": a program whose starter waits for
// it takes the inherited pipe at start-up and signals once, the first time
// its message loop has nothing to do.
class ReadinessSignal {
public:
    // Takes over the pipe named by ORVANE_IDLE_FD: checks that it is an open
    // pipe, keeps it from the program's own children and removes the variable.
    // Call it at start-up, before other threads run. Without a valid pipe the
    // signal does nothing.
    static ReadinessSignal fromEnvironment();

    ReadinessSignal() = default;
    ~ReadinessSignal();
    ReadinessSignal(ReadinessSignal&& other) noexcept;
    ReadinessSignal& operator=(ReadinessSignal&& other) noexcept;
    ReadinessSignal(const ReadinessSignal&) = delete;
    ReadinessSignal& operator=(const ReadinessSignal&) = delete;

    bool pending() const { return fd_ >= 0; }
    // Writes the one byte and closes the pipe; later calls do nothing.
    void signal();

private:
    explicit ReadinessSignal(int fd) : fd_(fd) {}
    int fd_ = -1;
};

} // namespace orvane::platform::process
