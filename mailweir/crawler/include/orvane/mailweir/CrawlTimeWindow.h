#pragma once

// Per-message times of the folder being crawled: each batch adds up to 25
// samples of its average time in whole milliseconds, the fractions spread
// among them so that they add up to the batch's time for as many messages
// (10.5 ms a message gives 10 and 11 in turn), and only the newest 100
// samples are kept.

#include <cstdint>
#include <deque>

namespace orvane {

class CrawlTimeWindow {
public:
    static constexpr std::size_t kMostSamples = 100;
    static constexpr std::int64_t kSamplesPerBatch = 25;

    void addBatch(std::int64_t messages, std::uint32_t elapsedMs);
    void clear();
    // Milliseconds per message; 0 while empty.
    double average() const;
    std::size_t size() const { return samples_.size(); }
    const std::deque<std::uint32_t>& samples() const { return samples_; }

private:
    std::deque<std::uint32_t> samples_;
    std::int64_t sum_ = 0;
};

} // namespace orvane
