#include "LegendReadAhead.h"

#include "vestrel/ReleasePool.h"

#include <utility>

namespace orvane {

LegendReadAhead::~LegendReadAhead() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void LegendReadAhead::start(Call call) {
    {
        std::lock_guard lock(mutex_);
        call_ = std::move(call);
    }
    pending_ = true;
    if (thread_.joinable()) {
        changed_.notify_all();
        return;
    }
    // The thread inherits the fetch's niceness, so the read-ahead does not
    // outrank the window either.
    thread_ = std::thread([this] { run(); });
}

void LegendReadAhead::run() {
    // Errors go to the pool of the thread that makes them; the outcome
    // keeps one of its own to hand to the fetch's thread.
    vestrel::ReleasePool pool;
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return closing_ || call_; });
        // A call started is made even when the fetch ends meanwhile: the
        // server sees the same calls however the threads ran.
        if (!call_) {
            return;
        }
        const Call call = std::exchange(call_, nullptr);
        lock.unlock();
        Outcome outcome;
        outcome.error = vestrel::Ref<vestrel::BaseError>::retain(call(outcome.answer));
        pool.drain();
        lock.lock();
        outcome_ = std::move(outcome);
        changed_.notify_all();
    }
}

vestrel::BaseError* LegendReadAhead::take(XmlRpcValue& answer) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return outcome_.has_value(); });
    Outcome outcome = std::move(*outcome_);
    outcome_.reset();
    lock.unlock();
    pending_ = false;
    answer = std::move(outcome.answer);
    vestrel::BaseError* error = outcome.error.release();
    if (error != nullptr) {
        error->autorelease();
    }
    return error;
}

} // namespace orvane
