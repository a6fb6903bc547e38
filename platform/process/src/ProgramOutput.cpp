#include "orvane/platform/process/ProgramOutput.h"

#include "orvane/platform/runtime/Deadline.h"
#include "orvane/platform/runtime/UniqueFd.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace orvane::platform::process {
namespace {

// Reads until the end of the output: true at its end, false when the
// deadline came first.
bool readToEnd(int fd, SteadyClock::time_point deadline, std::size_t limit, std::string& text) {
    std::array<char, 4096> buffer{};
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        int polled = ::poll(&ready, 1, millisecondsUntil(deadline));
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled <= 0) {
            return false;
        }
        ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return true;
        }
        std::size_t room = limit - std::min(limit, text.size());
        text.append(buffer.data(), std::min(room, static_cast<std::size_t>(got)));
    }
}

} // namespace

std::error_code runForOutput(const std::filesystem::path& program,
                             const std::vector<std::string>& arguments, SpawnOptions options,
                             std::chrono::milliseconds patience, std::size_t limit,
                             ProgramOutput& out) {
    const SteadyClock::time_point deadline = deadlineAfter(patience);
    options.standardOutput = Stream::pipe;
    Process child;
    if (auto error = Process::spawn(program, arguments, options, child)) {
        return error;
    }
    const UniqueFd output = child.takeStandardOutput();
    std::string text;
    if (!readToEnd(output.get(), deadline, limit, text)) {
        child.terminate();
        return std::make_error_code(std::errc::timed_out);
    }
    const std::optional<ExitStatus> status =
        child.waitFor(std::chrono::milliseconds(millisecondsUntil(deadline)));
    if (!status) {
        child.terminate();
        return std::make_error_code(std::errc::timed_out);
    }
    out.text = std::move(text);
    out.status = *status;
    return {};
}

} // namespace orvane::platform::process
