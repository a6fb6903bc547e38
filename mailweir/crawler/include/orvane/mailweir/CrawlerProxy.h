#pragma once

// The server interface as the crawler holds it: the bridge to the data
// server's own process implements it, and also keeps the strings it
// caches for the crawl, which it forgets when a crawl ends.

#include <orvane/server/VovavAroziProxy.h>

namespace orvane {

class CrawlerProxy : public VovavAroziProxy {
public:
    virtual void clearStringCache() {}
};

} // namespace orvane
