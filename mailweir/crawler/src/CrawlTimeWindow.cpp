#include "orvane/mailweir/CrawlTimeWindow.h"

#include <algorithm>

namespace orvane {

void CrawlTimeWindow::addBatch(std::int64_t messages, std::uint32_t elapsedMs) {
    if (messages <= 0) {
        return;
    }
    // The k-th sample is the whole milliseconds the batch's time reaches at
    // its (k+1)-th share less those at its k-th: the samples add up to the
    // time of as many messages, so a batch faster than a millisecond a
    // message (every sample 0 or 1) averages what it took, not half a
    // millisecond.
    const std::int64_t samples = std::min(messages, kSamplesPerBatch);
    const auto elapsed = static_cast<std::int64_t>(elapsedMs);
    for (std::int64_t k = 0; k < samples; ++k) {
        const auto sample =
            static_cast<std::uint32_t>((k + 1) * elapsed / messages - k * elapsed / messages);
        samples_.push_back(sample);
        sum_ += sample;
    }
    while (samples_.size() > kMostSamples) {
        sum_ -= samples_.front();
        samples_.pop_front();
    }
}

void CrawlTimeWindow::clear() {
    samples_.clear();
    sum_ = 0;
}

double CrawlTimeWindow::average() const {
    return samples_.empty() ? 0.0
                            : static_cast<double>(sum_) / static_cast<double>(samples_.size());
}

} // namespace orvane
