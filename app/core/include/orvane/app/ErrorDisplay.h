#pragma once

namespace vestrel {
class BaseError;
}

namespace orvane::app {

// Shows one error modally on the window thread (the error dialog).
class ErrorDisplay {
public:
    virtual ~ErrorDisplay() = default;
    virtual void showError(vestrel::BaseError* error) = 0;
};

} // namespace orvane::app
