#pragma once

// Progress of a crawl as the mail agent shows it, and the agent that
// receives it. The bridge implements the receiver over the agent's own
// updateStatus; an answer of kCancelCrawl stops the crawl.

#include <cstdint>
#include <string>

namespace orvane {

struct CrawlStatus {
    std::u16string task = u"troll";
    std::u16string itemLabel;
    std::u16string itemName;
    std::int64_t maximum = 0;
    std::int64_t current = 0;
    std::int64_t elapsedSeconds = 0;
    // -1: no estimate in this status.
    std::int64_t timeRemainingSeconds = -1;
};

class CrawlStatusReceiver {
public:
    static constexpr std::int32_t kCancelCrawl = 2;

    virtual ~CrawlStatusReceiver() = default;
    virtual std::int32_t updateStatus(const CrawlStatus& status) = 0;
};

} // namespace orvane
