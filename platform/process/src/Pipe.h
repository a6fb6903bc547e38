#pragma once

#include "orvane/platform/runtime/UniqueFd.h"

#include <system_error>

namespace orvane::platform::process {

// A close-on-exec pipe whose ends never take the numbers of the standard
// streams, even in a parent that closed them: the child points those at
// /dev/null or elsewhere, which must not clobber a pipe end.
std::error_code openPipe(UniqueFd& readEnd, UniqueFd& writeEnd);

} // namespace orvane::platform::process
