#include "orvane/app/PartReleaser.h"

#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vestrel/ReleasePool.h>

namespace orvane::app {

namespace {
// Below the seekers (5), which stand below the window thread.
constexpr int kReleaserNice = 10;
} // namespace

PartReleaser::PartReleaser() : thread_([this] { run(); }) {}

PartReleaser::~PartReleaser() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    queued_.notify_one();
    thread_.join();
}

void PartReleaser::release(std::unique_ptr<LegendData> part) {
    if (!part) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        parts_.push_back(std::move(part));
    }
    queued_.notify_one();
}

void PartReleaser::run() {
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kReleaserNice);
    std::unique_lock lock(mutex_);
    while (true) {
        queued_.wait(lock, [this] { return stop_ || !parts_.empty(); });
        if (parts_.empty()) {
            return;
        }
        std::deque<std::unique_ptr<LegendData>> batch;
        batch.swap(parts_);
        lock.unlock();
        {
            // Whatever a noun's destruction queues for release goes with it.
            vestrel::ReleasePool pool;
            batch.clear();
        }
        lock.lock();
    }
}

} // namespace orvane::app
