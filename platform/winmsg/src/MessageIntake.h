#pragma once

#include "Inbox.h"
#include "Transport.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <orvane/platform/winmsg/Types.h>

namespace orvane::platform::winmsg {

// How much one loop's queues may hold before it stops taking datagrams
// from other processes: what is left waits in the endpoint's socket, and
// its senders wait for room and then fail (ETIMEDOUT), as posts to a full
// queue do.
struct IntakeLimits {
    // As many messages as a desktop thread's queue holds before posts fail.
    std::size_t messages = 10000;
    // Bytes of payload: 64 KiB datagrams would otherwise fill the message
    // count with 640 MB.
    std::size_t bytes = std::size_t{16} << 20;
};

// The queues of one loop, sent messages apart from posted ones, and the
// intake that fills them: datagrams from other processes, each checked
// here, and messages that other threads of this process queued.
class MessageIntake {
public:
    explicit MessageIntake(IntakeLimits limits = {}) : limits_(limits) {}

    void takeInbox(Inbox& inbox);
    // Takes a few datagrams waiting at the window's endpoint, none while
    // the queues are full, so neither a busy sender nor a flood of large
    // posts can keep the loop reading or grow it without end.
    void drainWindow(Hwnd hwnd, const std::shared_ptr<UniqueFd>& socket);

    std::optional<QueuedMessage> takeSent();
    std::optional<QueuedMessage> takePosted();
    // The sent messages still queued, for answering when the loop goes.
    std::deque<QueuedMessage> takeAllSent();

    bool full() const;
    std::size_t queuedBytes() const { return bytes_; }

private:
    void accept(Hwnd hwnd, const std::shared_ptr<UniqueFd>& socket);
    void enqueue(QueuedMessage message);
    std::optional<QueuedMessage> takeFrom(std::deque<QueuedMessage>& queue);

    IntakeLimits limits_;
    std::deque<QueuedMessage> sent_;
    std::deque<QueuedMessage> posted_;
    std::size_t bytes_ = 0;
    Transport::Received inbound_;
};

} // namespace orvane::platform::winmsg
