// The crawl: every marked folder opened and sampled, then one batch of
// messages per step, with a time estimate refined from measured
// per-message times.

#include "CrawlInternals.h"
#include "orvane/mailweir/CrawlClock.h"
#include "orvane/mailweir/CrawlTimeWindow.h"
#include "orvane/mailweir/Logger.h"
#include "orvane/mailweir/MAPIManager.h"
#include "orvane/mailweir/MAPIMessage.h"
#include "orvane/mailweir/MAPISessionManager.h"
#include "orvane/mailweir/Mailweir.h"
#include "orvane/mailweir/MailweirError.h"
#include "orvane/mailweir/PersonCache.h"

#include <memory>

namespace orvane {

namespace {

// The crawl natives come from one Java thread at a time.
struct CrawlState {
    bool quiet = false;
    std::unique_ptr<FolderIterator> iterator;
    MAPIFolder* current = nullptr;
    std::int64_t done = 0;
    std::int64_t total = 0;
    std::uint32_t startTick = 0;
    std::int64_t estimateMs = 0;
    CrawlTimeWindow timeWindow;
    std::int32_t emailAddressSenders = 0;
    std::int32_t mapiIdSenders = 0;
    std::int32_t emailAddressRecipients = 0;
    std::int32_t mapiIdRecipients = 0;
    // Whether this crawl holds a reference on the person cache.
    bool holdsPersonCache = false;
};

CrawlState gCrawl;

const Logger& logger() {
    static const Logger kLogger("orvane::Mailweir");
    return kLogger;
}

std::int64_t elapsedSeconds() {
    return static_cast<std::uint32_t>(tickCount() - gCrawl.startTick) / 1000;
}

bool iteratorHasMore() {
    return gCrawl.iterator && gCrawl.iterator->hasMore();
}

// Folds a batch's measured time into the window and the estimate.
void measureBatch(MAPIFolder& folder, platform::mapi::ULONG before, std::uint32_t batchStart) {
    const platform::mapi::ULONG after = folder.remainingRows;
    if (before <= after) {
        return;
    }
    const std::int64_t processed = before - after;
    gCrawl.done += processed;
    gCrawl.timeWindow.addBatch(processed, static_cast<std::uint32_t>(tickCount() - batchStart));
    if (gCrawl.done > gCrawl.total) {
        gCrawl.estimateMs = 0;
        return;
    }
    const auto estimate =
        std::max<std::int64_t>(0, static_cast<std::int64_t>(gCrawl.timeWindow.average() * after));
    gCrawl.estimateMs += estimate - folder.estimateMs;
    folder.estimateMs = estimate;
}

bool cancelled(CrawlStatusReceiver* agent, const CrawlStatus& status) {
    return agent != nullptr && agent->updateStatus(status) == CrawlStatusReceiver::kCancelCrawl;
}

} // namespace

void detail::abandonCrawl() {
    gCrawl.iterator.reset();
    gCrawl.current = nullptr;
}

vestrel::BaseError* Mailweir::initTroll(bool quiet) {
    try {
        gCrawl.quiet = quiet;
        if (detail::currentSession() == nullptr) {
            if (vestrel::BaseError* error = startSession()) {
                return error;
            }
        }
        MAPIManager* manager = nullptr;
        if (vestrel::BaseError* error = MAPIManager::getInstance(manager)) {
            error->report();
            return new MailweirError(errNoInstanceOfMAPIManager);
        }
        gCrawl.emailAddressSenders = gCrawl.mapiIdSenders = 0;
        gCrawl.emailAddressRecipients = gCrawl.mapiIdRecipients = 0;
        gCrawl.estimateMs = 0;
        gCrawl.done = 0;
        gCrawl.startTick = tickCount();
        gCrawl.timeWindow.clear();
        gCrawl.total = 0;
        gCrawl.current = nullptr;
        if (!gCrawl.holdsPersonCache) {
            PersonCache::acquire();
            gCrawl.holdsPersonCache = true;
        }
        if (vestrel::BaseError* error = applyTrollFolders()) {
            return error;
        }
        if (deinitSyncNewMail() != nullptr) {
            logger().warn(u"Failed to deinit syncMail");
        }
        if (vestrel::BaseError* error = initSyncNewMail()) {
            return error;
        }
        FolderIterator* iterator = nullptr;
        manager->createFolderIterator(iterator);
        gCrawl.iterator.reset(iterator);
        if (vestrel::BaseError* error = iterator->reset()) {
            return error;
        }
        if (!quiet) {
            logger().debug(u"\n\nBegin sampling email folders to estimate completion time\n");
        }
        while (iterator->hasMore()) {
            if (vestrel::BaseError* error = iterator->next(gCrawl.current)) {
                return error;
            }
            MAPIFolder& folder = *gCrawl.current;
            vestrel::BaseError* error = folder.openContents(quiet);
            const bool opened = error == nullptr;
            folder.notGathered = !opened;
            if (opened && !quiet) {
                error = folder.sampleTime();
                if (error == nullptr) {
                    gCrawl.estimateMs += folder.estimateMs;
                }
            }
            if (opened) {
                gCrawl.total += folder.remainingRows;
            }
            if (error != nullptr) {
                if (error->getSeverity() > vestrel::kSeverityError) {
                    return error;
                }
                error->report();
            }
        }
        if (!quiet) {
            const std::int64_t seconds = gCrawl.estimateMs / 1000;
            logger().infof("\n\nDone sampling email folders, estimated time to completion: %ld "
                           "minutes %ld seconds\n",
                           static_cast<long>(seconds / 60), static_cast<long>(seconds % 60));
            if (vestrel::BaseError* error = recordFolderCounts(manager)) {
                return error;
            }
        }
        if (vestrel::BaseError* error = iterator->reset()) {
            return error;
        }
        gCrawl.current = nullptr;
        if (iterator->hasMore()) {
            if (vestrel::BaseError* error = iterator->next(gCrawl.current)) {
                return error;
            }
        }
        emailCount = 0;
        return nullptr;
    } catch (vestrel::BaseError* error) {
        return error;
    } catch (...) {
        return new MailweirError(errUnknownException_initTroll);
    }
}

CrawlStatus Mailweir::initialStatus() {
    CrawlStatus status;
    status.maximum = gCrawl.total;
    status.current = 0;
    status.elapsedSeconds = 0;
    status.timeRemainingSeconds = gCrawl.estimateMs / 1000;
    return status;
}

vestrel::BaseError* Mailweir::addMoreMessages(CrawlStatusReceiver* agent, bool& more) {
    more = false;
    if (gCrawl.current == nullptr) {
        return nullptr;
    }
    vestrel::BaseError* held = nullptr;
    const bool quiet = gCrawl.quiet;
    bool stopped = false;
    while (!stopped && (gCrawl.current->hasMoreMessages() || iteratorHasMore())) {
        MAPIFolder& folder = *gCrawl.current;
        if (folder.hasMoreMessages()) {
            if (!quiet) {
                CrawlStatus status;
                status.itemLabel = u"Examining Folder: ";
                status.itemName = folder.getName();
                status.maximum = gCrawl.total;
                status.current = gCrawl.done;
                status.elapsedSeconds = elapsedSeconds();
                if (cancelled(agent, status)) {
                    break;
                }
            }
            const platform::mapi::ULONG before = folder.remainingRows;
            const std::uint32_t batchStart = tickCount();
            const std::int32_t senders[] = {folder.emailAddressSenders, folder.mapiIdSenders};
            const std::int32_t recipients[] = {folder.emailAddressRecipients,
                                               folder.mapiIdRecipients};
            vestrel::BaseError* error = folder.addMoreMessages();
            if (error != nullptr && error->getSeverity() >= vestrel::kSeverityFatal) {
                held = error;
                break;
            }
            if (error != nullptr) {
                // A batch that fails without progress would fail the same way
                // at every step: the folder counts as done and the crawl goes
                // on with the next.
                error->report();
                if (folder.remainingRows == before) {
                    folder.remainingRows = 0;
                    folder.notGathered = true;
                }
            }
            if (!quiet) {
                measureBatch(folder, before, batchStart);
                gCrawl.emailAddressSenders += folder.emailAddressSenders - senders[0];
                gCrawl.mapiIdSenders += folder.mapiIdSenders - senders[1];
                gCrawl.emailAddressRecipients += folder.emailAddressRecipients - recipients[0];
                gCrawl.mapiIdRecipients += folder.mapiIdRecipients - recipients[1];
            }
            more = folder.hasMoreMessages() || iteratorHasMore();
            stopped = true;
        } else {
            if (!iteratorHasMore()) {
                break;
            }
            if ((held = gCrawl.iterator->next(gCrawl.current)) != nullptr) {
                break;
            }
            if (quiet) {
                continue;
            }
            gCrawl.timeWindow.clear();
            if (!iteratorHasMore()) {
                gCrawl.total = gCrawl.done + gCrawl.current->remainingRows;
            }
        }
    }
    if (!quiet) {
        CrawlStatus status;
        status.maximum = gCrawl.total;
        status.current = more ? gCrawl.done : gCrawl.total;
        status.elapsedSeconds = elapsedSeconds();
        status.timeRemainingSeconds = gCrawl.estimateMs / 1000;
        if (cancelled(agent, status)) {
            more = false;
        }
    }
    return held;
}

vestrel::BaseError* Mailweir::deinitTroll() {
    try {
        if (!gCrawl.quiet) {
            const std::int32_t w = gCrawl.emailAddressSenders;
            const std::int32_t x = gCrawl.mapiIdSenders;
            const std::int32_t y = gCrawl.emailAddressRecipients;
            const std::int32_t z = gCrawl.mapiIdRecipients;
            logger().infof("Sender and Recipient statistics...\n   email address senders: %d\n   "
                           "MAPI ID senders: %d\n   total senders: %d\n   email address "
                           "recipients: %d\n   MAPI ID recipients: %d\n   total recipients: %d\n "
                           "  total email address people: %d\n   total MAPI ID people: %d\n   "
                           "total people: %d",
                           w, x, w + x, y, z, y + z, w + y, x + z, w + x + y + z);
        }
        // No step may go on with the folders of an ended crawl.
        detail::abandonCrawl();
        if (gCrawl.holdsPersonCache) {
            if (PersonCache* cache = PersonCache::current(); cache != nullptr && !gCrawl.quiet) {
                cache->logStatistics();
            }
            PersonCache::releaseShared();
            gCrawl.holdsPersonCache = false;
        }
        std::lock_guard lock(globalLock());
        if (CrawlerProxy* proxy = detail::existingProxy()) {
            proxy->clearStringCache();
        }
        return nullptr;
    } catch (vestrel::BaseError* error) {
        return error;
    } catch (...) {
        return new MailweirError(errUnknownException_deinitTroll);
    }
}

} // namespace orvane
