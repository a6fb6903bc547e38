#include "Pipe.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace orvane::platform::process {
namespace {

// Moves a descriptor above the standard streams.
bool raise(UniqueFd& end) {
    if (end.get() > 2) {
        return true;
    }
    int moved = ::fcntl(end.get(), F_DUPFD_CLOEXEC, 3);
    if (moved < 0) {
        return false;
    }
    end.reset(moved);
    return true;
}

} // namespace

std::error_code openPipe(UniqueFd& readEnd, UniqueFd& writeEnd) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return {errno, std::system_category()};
    }
    readEnd.reset(ends[0]);
    writeEnd.reset(ends[1]);
    if (!raise(readEnd) || !raise(writeEnd)) {
        return {errno, std::system_category()};
    }
    return {};
}

} // namespace orvane::platform::process
