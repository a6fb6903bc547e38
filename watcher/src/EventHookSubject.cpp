#include "orvane/watcher/EventHookSubject.h"

#include <algorithm>

namespace orvane::watcher {

void EventHookSubject::attach(EventHookObserver* observer) {
    std::lock_guard guard(lock_);
    observers_.push_back(observer);
}

void EventHookSubject::detach(EventHookObserver* observer) {
    std::lock_guard guard(lock_);
    const auto it = std::find(observers_.begin(), observers_.end(), observer);
    if (it == observers_.end()) {
        return;
    }
    const auto index = static_cast<std::size_t>(it - observers_.begin());
    observers_.erase(it);
    // Deliveries under way step back over the gap, so the observer that
    // moved into it is not skipped (unsigned wrap-around included).
    for (std::size_t* cursor : cursors_) {
        if (index <= *cursor) {
            --*cursor;
        }
    }
}

void EventHookSubject::notifyObservers(const EventHookMsg* message) {
    std::lock_guard guard(lock_);
    // By index, because an observer may attach or detach during a
    // delivery; the list is then read afresh instead of through an
    // invalidated iterator.
    std::size_t i = 0;
    cursors_.push_back(&i);
    struct Pop {
        std::vector<std::size_t*>& cursors;
        ~Pop() { cursors.pop_back(); }
    } pop{cursors_};
    for (; i < observers_.size(); ++i) {
        observers_[i]->onEvent(message);
    }
}

} // namespace orvane::watcher
