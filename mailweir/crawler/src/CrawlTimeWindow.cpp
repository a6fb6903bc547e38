#include "orvane/mailweir/CrawlTimeWindow.h"

#include <algorithm>

namespace orvane {

void CrawlTimeWindow::addBatch(std::int64_t messages, std::uint32_t elapsedMs) {
    if (messages <= 0) {
        return;
    }
    const double per = static_cast<double>(elapsedMs) / static_cast<double>(messages);
    const auto whole = static_cast<std::uint32_t>(per);
    const std::uint32_t fraction = per > whole ? 1 : 0;
    for (std::int64_t k = 0; k < std::min(messages, kSamplesPerBatch); ++k) {
        const std::uint32_t sample = whole + (k % 2 == 1 ? fraction : 0);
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
