// The crawl: every marked folder opened and sampled, then one batch of
// messages per step, with a time estimate refined from measured
// per-message times.

#include "CrawlInternals.h"
#include "CrawlSession.h"
#include "orvane/mailweir/CrawlClock.h"
#include "orvane/mailweir/CrawlTimeWindow.h"
#include "orvane/mailweir/FolderIterator.h"
#include "orvane/mailweir/Logger.h"
#include "orvane/mailweir/MAPIFolder.h"
#include "orvane/mailweir/MAPIManager.h"
#include "orvane/mailweir/MAPIMessage.h"
#include "orvane/mailweir/MAPISessionManager.h"
#include "orvane/mailweir/Mailweir.h"
#include "orvane/mailweir/MailweirError.h"
#include "orvane/mailweir/PersonCache.h"

#include <malloc.h>
#include <memory>

namespace orvane {

namespace {

using detail::CrawlState;

// The running crawl; the caller holds the crawl lock.
CrawlState& crawlState() {
    return detail::CrawlSession::instance().crawl;
}

std::recursive_mutex& crawlLock() {
    return detail::CrawlSession::instance().crawlLock;
}

const Logger& logger() {
    static const Logger kLogger("orvane::Mailweir");
    return kLogger;
}

std::int64_t elapsedSeconds(const detail::CrawlProgress& progress) {
    return static_cast<std::uint32_t>(tickCount() - progress.startTick) / 1000;
}

bool iteratorHasMore(const CrawlState& crawl) {
    return crawl.iterator && crawl.iterator->hasMore();
}

// Folds a batch's measured time into the window and the estimate. The
// rate measured on this crawl's latest messages stands for every message
// still to come, in this folder and in those not reached yet, whose own
// estimates came from a few cold messages each.
void measureBatch(detail::CrawlProgress& progress, MAPIFolder& folder, platform::mapi::ULONG before,
                  std::uint32_t batchStart) {
    const platform::mapi::ULONG after = folder.remainingRows;
    if (before <= after) {
        return;
    }
    const std::int64_t processed = before - after;
    progress.done += processed;
    progress.timeWindow.addBatch(processed, static_cast<std::uint32_t>(tickCount() - batchStart));
    if (progress.done > progress.total) {
        progress.estimateMs = 0;
        return;
    }
    const double perMessage = progress.timeWindow.average();
    folder.estimateMs = std::max<std::int64_t>(0, static_cast<std::int64_t>(perMessage * after));
    progress.estimateMs = std::max<std::int64_t>(
        0, static_cast<std::int64_t>(perMessage *
                                     static_cast<double>(progress.total - progress.done)));
}

// A folder counted and sampled while preparing was closed again, so that
// the listings of folders not reached yet take no memory; it opens once
// the crawl reaches it. One that cannot open again counts as done.
void resume(MAPIFolder* folder) {
    if (folder == nullptr || folder->notGathered || folder->remainingRows == 0 ||
        folder->hasMoreMessages()) {
        return;
    }
    if (vestrel::BaseError* error = folder->resumeContents()) {
        error->report();
        folder->remainingRows = 0;
        folder->notGathered = true;
    }
}

// A gathering frees much amid what it keeps (each batch's messages, and
// the runtime around it its own work), and the allocator keeps such pages
// unless asked: every few seconds they go back to the system, so that
// what the process holds stays near what it uses. A trim walks every free
// chunk of the heap, which takes tens of milliseconds amid a gathering.
void trimNowAndThen(detail::CrawlProgress& progress) {
    constexpr std::uint32_t kTrimEveryMs = 5000;
    const std::uint32_t now = tickCount();
    if (static_cast<std::uint32_t>(now - progress.trimTick) >= kTrimEveryMs) {
        ::malloc_trim(0);
        progress.trimTick = now;
    }
}

bool cancelled(CrawlStatusReceiver* agent, const CrawlStatus& status) {
    return agent != nullptr && agent->updateStatus(status) == CrawlStatusReceiver::kCancelCrawl;
}

// The messages counted so far, while the folders are counted: no estimate
// yet, nothing done.
void sendCount(CrawlStatusReceiver* agent, const detail::CrawlProgress& progress) {
    if (agent == nullptr || progress.total == 0) {
        return;
    }
    CrawlStatus status;
    status.maximum = progress.total;
    status.elapsedSeconds = elapsedSeconds(progress);
    agent->updateStatus(status);
}

vestrel::BaseError* restartNewMailSync() {
    if (Mailweir::deinitSyncNewMail() != nullptr) {
        logger().warn(u"Failed to deinit syncMail");
    }
    return Mailweir::initSyncNewMail();
}

// The first folder with messages is sampled; the others are estimated from
// its time per message.
vestrel::BaseError* estimate(CrawlState& crawl, MAPIFolder* first) {
    logger().debug(u"\n\nBegin sampling email folders to estimate completion time\n");
    if (first == nullptr || first->notGathered) {
        return nullptr;
    }
    const platform::mapi::ULONG counted = first->remainingRows;
    vestrel::BaseError* error = first->sampleTime();
    // The sampled messages are gathered already: the crawl counts the rest.
    crawl.progress.total -= counted - first->remainingRows;
    if (error != nullptr && error->getSeverity() > vestrel::kSeverityError) {
        return error;
    }
    if (error != nullptr) {
        error->report();
        return nullptr;
    }
    crawl.progress.estimateMs += first->estimateMs;
    const double perMessage = first->sampledMsPerMessage;
    if (perMessage >= 0) {
        crawl.progress.estimateMs += static_cast<std::int64_t>(
            perMessage * static_cast<double>(crawl.progress.total - first->remainingRows));
    }
    return nullptr;
}

} // namespace

vestrel::BaseError* Mailweir::initTroll(bool quiet, CrawlStatusReceiver* agent) {
    try {
        std::lock_guard guard(crawlLock());
        CrawlState& crawl = crawlState();
        crawl.quiet = quiet;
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
        crawl.progress = detail::CrawlProgress{};
        crawl.progress.startTick = tickCount();
        // A trim walks the whole heap, and each stretch it gives back makes
        // every processor that runs the server drop its cached mappings: the
        // first one while reading comes a while into it, not at its first
        // batch, so a catch-up of a few messages trims once, at its end.
        crawl.progress.trimTick = crawl.progress.startTick;
        crawl.current = nullptr;
        if (!crawl.holdsPersonCache) {
            PersonCache::acquire();
            crawl.holdsPersonCache = true;
        }
        if (vestrel::BaseError* error = applyTrollFolders()) {
            return error;
        }
        // A catch-up's listings are the ones it reads, so new mail is
        // followed before they are made. A gathering's counts come from
        // listings made for counting alone, each made again when its
        // folder is read: the folders are counted first, so the first
        // count is shown before the stores are watched.
        if (quiet) {
            if (vestrel::BaseError* error = restartNewMailSync()) {
                return error;
            }
        }
        FolderIterator* iterator = nullptr;
        manager->createFolderIterator(iterator);
        crawl.iterator.reset(iterator);
        if (vestrel::BaseError* error = iterator->reset()) {
            return error;
        }
        // The first folder with messages stays open, to be sampled and
        // then read from where the sample ended.
        MAPIFolder* first = nullptr;
        while (iterator->hasMore()) {
            if (vestrel::BaseError* error = iterator->next(crawl.current)) {
                return error;
            }
            MAPIFolder& folder = *crawl.current;
            vestrel::BaseError* error = folder.openContents(quiet);
            const bool opened = error == nullptr;
            folder.notGathered = !opened;
            if (opened) {
                crawl.progress.total += folder.remainingRows;
                if (first == nullptr && folder.remainingRows > 0) {
                    first = &folder;
                } else {
                    folder.close();
                }
                if (!quiet) {
                    sendCount(agent, crawl.progress);
                }
            }
            if (error != nullptr) {
                if (error->getSeverity() > vestrel::kSeverityError) {
                    return error;
                }
                error->report();
            }
        }
        if (!quiet) {
            if (vestrel::BaseError* error = restartNewMailSync()) {
                return error;
            }
            if (vestrel::BaseError* error = estimate(crawl, first)) {
                return error;
            }
            const std::int64_t seconds = crawl.progress.estimateMs / 1000;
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
        crawl.current = nullptr;
        // The listings counted are closed; their pages go back before the
        // crawl lists its first folder again. A catch-up's listings are the
        // ones it reads, and it gives back once, at its end.
        if (!quiet) {
            ::malloc_trim(0);
        }
        if (iterator->hasMore()) {
            if (vestrel::BaseError* error = iterator->next(crawl.current)) {
                return error;
            }
            resume(crawl.current);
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
    std::lock_guard guard(crawlLock());
    const CrawlState& crawl = crawlState();
    CrawlStatus status;
    status.maximum = crawl.progress.total;
    status.current = 0;
    status.elapsedSeconds = 0;
    status.timeRemainingSeconds = crawl.progress.estimateMs / 1000;
    return status;
}

vestrel::BaseError* Mailweir::addMoreMessages(CrawlStatusReceiver* agent, bool& more) {
    more = false;
    std::lock_guard guard(crawlLock());
    CrawlState& crawl = crawlState();
    if (crawl.current == nullptr) {
        return nullptr;
    }
    vestrel::BaseError* held = nullptr;
    const bool quiet = crawl.quiet;
    bool stopped = false;
    while (!stopped && (crawl.current->hasMoreMessages() || iteratorHasMore(crawl))) {
        MAPIFolder& folder = *crawl.current;
        if (folder.hasMoreMessages()) {
            if (!quiet) {
                CrawlStatus status;
                status.itemLabel = u"Examining Folder: ";
                status.itemName = folder.getName();
                status.maximum = crawl.progress.total;
                status.current = crawl.progress.done;
                status.elapsedSeconds = elapsedSeconds(crawl.progress);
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
                measureBatch(crawl.progress, folder, before, batchStart);
                crawl.progress.emailAddressSenders += folder.emailAddressSenders - senders[0];
                crawl.progress.mapiIdSenders += folder.mapiIdSenders - senders[1];
                crawl.progress.emailAddressRecipients +=
                    folder.emailAddressRecipients - recipients[0];
                crawl.progress.mapiIdRecipients += folder.mapiIdRecipients - recipients[1];
            }
            trimNowAndThen(crawl.progress);
            more = folder.hasMoreMessages() || iteratorHasMore(crawl);
            stopped = true;
        } else {
            if (!iteratorHasMore(crawl)) {
                break;
            }
            if ((held = crawl.iterator->next(crawl.current)) != nullptr) {
                break;
            }
            resume(crawl.current);
            if (quiet) {
                continue;
            }
            crawl.progress.timeWindow.clear();
            if (!iteratorHasMore(crawl)) {
                crawl.progress.total = crawl.progress.done + crawl.current->remainingRows;
            }
        }
    }
    if (!quiet) {
        CrawlStatus status;
        status.maximum = crawl.progress.total;
        status.current = more ? crawl.progress.done : crawl.progress.total;
        status.elapsedSeconds = elapsedSeconds(crawl.progress);
        status.timeRemainingSeconds = crawl.progress.estimateMs / 1000;
        if (cancelled(agent, status)) {
            more = false;
        }
    }
    return held;
}

vestrel::BaseError* Mailweir::deinitTroll() {
    try {
        std::lock_guard guard(crawlLock());
        CrawlState& crawl = crawlState();
        if (!crawl.quiet) {
            const std::int32_t w = crawl.progress.emailAddressSenders;
            const std::int32_t x = crawl.progress.mapiIdSenders;
            const std::int32_t y = crawl.progress.emailAddressRecipients;
            const std::int32_t z = crawl.progress.mapiIdRecipients;
            logger().infof("Sender and Recipient statistics...\n   email address senders: %d\n   "
                           "MAPI ID senders: %d\n   total senders: %d\n   email address "
                           "recipients: %d\n   MAPI ID recipients: %d\n   total recipients: %d\n "
                           "  total email address people: %d\n   total MAPI ID people: %d\n   "
                           "total people: %d",
                           w, x, w + x, y, z, y + z, w + y, x + z, w + x + y + z);
        }
        crawl.dropFolders();
        if (crawl.holdsPersonCache) {
            if (PersonCache* cache = PersonCache::current(); cache != nullptr && !crawl.quiet) {
                cache->logStatistics();
            }
            PersonCache::releaseShared();
            crawl.holdsPersonCache = false;
        }
        {
            std::lock_guard lock(globalLock());
            if (CrawlerProxy* proxy = detail::existingProxy()) {
                proxy->clearStringCache();
            }
        }
        // A gathering's listings and messages leave the heap fragmented; the
        // server lives on for days, so the pages go back to the system now.
        ::malloc_trim(0);
        return nullptr;
    } catch (vestrel::BaseError* error) {
        return error;
    } catch (...) {
        return new MailweirError(errUnknownException_deinitTroll);
    }
}

} // namespace orvane
