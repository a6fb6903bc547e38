#include "Inbox.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace orvane::platform::winmsg {

std::shared_ptr<Inbox> Inbox::create() {
    UniqueFd event(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!event) {
        return nullptr;
    }
    return std::make_shared<Inbox>(std::move(event));
}

void Inbox::push(QueuedMessage message) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(message));
        queue_.back().bindData();
    }
    wake();
}

std::deque<QueuedMessage> Inbox::takeAll() {
    std::uint64_t count = 0;
    [[maybe_unused]] auto ignored = ::read(event_.get(), &count, sizeof(count));
    std::deque<QueuedMessage> taken;
    std::lock_guard lock(mutex_);
    taken.swap(queue_);
    for (auto& m : taken) {
        m.bindData();
    }
    return taken;
}

void Inbox::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] auto ignored = ::write(event_.get(), &one, sizeof(one));
}

} // namespace orvane::platform::winmsg
