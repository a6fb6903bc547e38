#pragma once

// Tells the new-mail sync that there is something to sync: a crawled store
// recorded a created, deleted or moved message, the first message the server
// could not store was kept, or following new mail was stopped. The sync
// sleeps on it instead of looking every few seconds, so an idle server does
// not wake. A raise stays until a wait takes it, so one that comes just
// before the wait begins is not lost. Safe to use from any thread.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace orvane {

class NewMailSignal {
public:
    // The crawler's one signal.
    static NewMailSignal& instance();

    void raise();
    // True when raised, at once or within longest (the raise is taken);
    // false when longest passed first.
    bool wait(std::chrono::milliseconds longest);

private:
    std::mutex mutex_;
    std::condition_variable raised_;
    bool pending_ = false;
};

} // namespace orvane
