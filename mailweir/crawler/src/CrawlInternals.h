#pragma once

// What the crawl core's parts share inside the library.

namespace orvane {
class CrawlerProxy;
}

namespace orvane::detail {

// The server interface when one was made; never makes one.
CrawlerProxy* existingProxy();

// Drops the crawl's folders before the manager that owns them goes.
void abandonCrawl();

} // namespace orvane::detail
