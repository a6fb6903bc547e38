#pragma once

// Everything the crawl core keeps between native calls, in one object: who
// uses MAPI, the server interface, new-mail sync and the running crawl.
// Each part names the lock it is read and written under.

#include "orvane/mailweir/CrawlTimeWindow.h"
#include "orvane/mailweir/CrawlerProxy.h"
#include "orvane/mailweir/FolderIterator.h"
#include "orvane/mailweir/MAPIFolder.h"
#include "orvane/mailweir/NewMailSync.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace orvane::detail {

// What a crawl measures; all of it starts at zero with each crawl.
struct CrawlProgress {
    std::int64_t done = 0;
    std::int64_t total = 0;
    std::uint32_t startTick = 0;
    std::int64_t estimateMs = 0;
    CrawlTimeWindow timeWindow;
    // Senders and recipients found by e-mail address and by MAPI identifier.
    std::int32_t emailAddressSenders = 0;
    std::int32_t mapiIdSenders = 0;
    std::int32_t emailAddressRecipients = 0;
    std::int32_t mapiIdRecipients = 0;
    // When the heap's free pages last went back to the system.
    std::uint32_t trimTick = 0;
};

// The crawl from initTroll to deinitTroll.
struct CrawlState {
    bool quiet = false;
    std::unique_ptr<FolderIterator> iterator;
    // Belongs to its store.
    MAPIFolder* current = nullptr;
    CrawlProgress progress;
    // Whether this crawl holds a reference on the person cache.
    bool holdsPersonCache = false;

    // No step may go on with the folders of an ended crawl or a closed manager.
    void dropFolders() {
        iterator.reset();
        current = nullptr;
    }
};

struct CrawlSession {
    static CrawlSession& instance();

    // Serialises MAPI start and stop, sessions, new-mail registration and
    // draining, and the server interface; re-entrant for its owner.
    std::recursive_mutex lock;
    int userCount = 0;
    bool restartPending = false;
    CrawlerProxy* proxy = nullptr;
    std::function<CrawlerProxy*()> proxyFactory;
    std::unique_ptr<NewMailSync> newMailSync;

    // Held through each crawl operation, so that MAPI ending on another
    // thread waits for a step to finish instead of taking its folders away
    // mid-batch. Where both are held it is taken before `lock`; re-entrant,
    // since the agent a step reports to may call back on the same thread.
    std::recursive_mutex crawlLock;
    CrawlState crawl;
};

} // namespace orvane::detail
