#pragma once

// What any call into the mail client's object model may throw.

#include <stdexcept>

namespace orvane::addin {

class ObjectModelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace orvane::addin
