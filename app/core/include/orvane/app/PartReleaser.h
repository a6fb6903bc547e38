#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <orvane/model/LegendData.h>
#include <thread>

namespace orvane::app {

// Destroys the legend parts the window has shown, on a thread of its own
// below the seekers. A part's nouns take about as long to destroy as the
// window takes to show them; neither the window thread nor the fetch waits
// for that.
class PartReleaser {
public:
    PartReleaser();
    // Destroys what is still queued, then ends the thread.
    ~PartReleaser();
    PartReleaser(const PartReleaser&) = delete;
    PartReleaser& operator=(const PartReleaser&) = delete;

    void release(std::unique_ptr<LegendData> part);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<std::unique_ptr<LegendData>> parts_;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace orvane::app
