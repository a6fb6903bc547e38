#pragma once

#include "ReplySlot.h"
#include "orvane/platform/runtime/UniqueFd.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <orvane/platform/winmsg/Types.h>
#include <sys/un.h>
#include <thread>
#include <vector>

namespace orvane::platform::winmsg {

// A message waiting in a loop's queue, with a private copy of its bytes and
// the way back to a waiting sender, if there is one.
struct QueuedMessage {
    Message message;
    std::vector<std::byte> storage;
    std::shared_ptr<ReplySlot> localReply;
    std::shared_ptr<UniqueFd> replySocket; // the window endpoint the request came to
    sockaddr_un replyTo{};
    socklen_t replyToLength = 0;
    std::uint32_t sequence = 0;

    // Points message.data at the private copy; call after moving.
    void bindData() { message.data = storage; }
};

// The part of a loop that other threads of this process may touch: they
// queue messages here and wake the loop through an eventfd.
class Inbox {
public:
    static std::shared_ptr<Inbox> create();

    int fd() const { return event_.get(); }
    std::thread::id owner() const { return owner_; }

    void push(QueuedMessage message);
    std::deque<QueuedMessage> takeAll();
    void wake();

    explicit Inbox(UniqueFd event) : event_(std::move(event)), owner_(std::this_thread::get_id()) {}

private:
    UniqueFd event_;
    std::thread::id owner_;
    std::mutex mutex_;
    std::deque<QueuedMessage> queue_;
};

} // namespace orvane::platform::winmsg
