#pragma once

#include <stdexcept>

namespace orvane::platform::automation {

// An automation call that failed (the program raised an error, or the
// object has no such property).
class AutomationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace orvane::platform::automation
