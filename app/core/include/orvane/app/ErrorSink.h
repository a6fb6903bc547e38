#pragma once

namespace vestrel {
class BaseError;
}

namespace orvane::app {

// Where errors go that must not be shown where they are reported: the main
// window's error queue. postErrorQueued posts the queued-error message (1028)
// to the window, whose handler takes the newest error and reports it again
// on the window thread. Both may be called on any thread.
class ErrorSink {
public:
    virtual ~ErrorSink() = default;
    virtual void queueError(vestrel::BaseError* error) = 0;
    virtual void postErrorQueued() = 0;
};

} // namespace orvane::app
