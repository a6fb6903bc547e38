#include "orvane/app/ErrorQueue.h"

namespace orvane::app {

void ErrorQueue::queueError(vestrel::BaseError* error) {
    std::lock_guard guard(lock_);
    errors_.push_back(vestrel::Ref<vestrel::BaseError>::retain(error));
}

vestrel::Ref<vestrel::BaseError> ErrorQueue::takeNewest() {
    std::lock_guard guard(lock_);
    if (errors_.empty()) {
        return {};
    }
    auto newest = std::move(errors_.back());
    errors_.pop_back();
    return newest;
}

bool ErrorQueue::empty() const {
    std::lock_guard guard(lock_);
    return errors_.empty();
}

} // namespace orvane::app
