#pragma once

#include <optional>
#include <string_view>
#include <sys/types.h>

namespace orvane::platform::process {

// The parent's id in one line of /proc/<pid>/stat: "pid (name) state ppid
// ...". The name is the process's own choice, so it may hold blanks and
// parentheses of any kind; the parent follows the last ')'. Nothing when the
// line has no such field.
std::optional<pid_t> parentInStatLine(std::string_view line);

} // namespace orvane::platform::process
