#pragma once

#include <mutex>
#include <vector>
#include <vestrel/BaseError.h>
#include <vestrel/Ref.h>

namespace orvane::app {

// Errors waiting for the window thread to show them. Any thread may queue;
// the window thread takes them one per queued-error message, the newest
// first.
class ErrorQueue {
public:
    // Keeps a reference to the error.
    void queueError(vestrel::BaseError* error);
    // The most recently queued error, or null when the queue is empty.
    vestrel::Ref<vestrel::BaseError> takeNewest();
    bool empty() const;

private:
    mutable std::mutex lock_;
    std::vector<vestrel::Ref<vestrel::BaseError>> errors_;
};

} // namespace orvane::app
