#include "CrawlInternals.h"
#include "CrawlSession.h"
#include "orvane/mailweir/Logger.h"
#include "orvane/mailweir/MAPIFolder.h"
#include "orvane/mailweir/MAPIManager.h"
#include "orvane/mailweir/MAPIMessage.h"
#include "orvane/mailweir/MAPISessionManager.h"
#include "orvane/mailweir/MailClientControl.h"
#include "orvane/mailweir/Mailweir.h"
#include "orvane/mailweir/MailweirError.h"
#include "orvane/mailweir/NewMailSignal.h"
#include "orvane/mailweir/NewMailSync.h"
#include "orvane/mailweir/UnstoredMail.h"

#include <algorithm>
#include <memory>
#include <orvane/server/EmailAgent.h>
#include <vestrel/NounUrl.h>

namespace orvane {

namespace {

detail::CrawlSession& crawler() {
    return detail::CrawlSession::instance();
}

const Logger& logger() {
    static const Logger kLogger("orvane::Mailweir");
    return kLogger;
}

const std::u16string& mailAgentUrl() {
    static const std::u16string kUrl = vestrel::makeAgentUrl(u"com.vestrel.outlook.OutlookAgent");
    return kUrl;
}

constexpr std::u16string_view kTrollFolders = u"TrollFolders";

// Runs the operation; anything it throws becomes its error.
template <typename Operation>
vestrel::BaseError* guarded(const CrawlerErrorDefinition& unknown, Operation&& operation) {
    try {
        return operation();
    } catch (vestrel::BaseError* error) {
        return error;
    } catch (...) {
        return new MailweirError(unknown);
    }
}

// Every MAPI user is gone (or the profile changed): the session, the
// manager and MAPI itself end, and with them the server interface.
// The caller holds the crawl lock and then the global lock.
void shutDownLayer() {
    // The folders' stored times stay before what was not stored, so the
    // next catch-up brings it.
    UnstoredMail::instance().clear();
    Mailweir::endSession();
    crawler().crawl.dropFolders();
    MAPIManager::releaseInstance();
    MAPISessionManager::uninitialize();
    Mailweir::releaseVovavAroziProxy();
}

} // namespace

detail::CrawlSession& detail::CrawlSession::instance() {
    static CrawlSession session;
    return session;
}

CrawlerProxy* detail::existingProxy() {
    std::lock_guard lock(crawler().lock);
    return crawler().proxy;
}

std::recursive_mutex& Mailweir::globalLock() {
    return crawler().lock;
}

void Mailweir::setProxyFactory(std::function<CrawlerProxy*()> factory) {
    std::lock_guard lock(crawler().lock);
    crawler().proxyFactory = std::move(factory);
}

int Mailweir::userCount() {
    std::lock_guard lock(crawler().lock);
    return crawler().userCount;
}

bool Mailweir::hasNewMailSync() {
    std::lock_guard lock(crawler().lock);
    return crawler().newMailSync != nullptr;
}

vestrel::BaseError* Mailweir::initMAPI() {
    return guarded(errUnknownException_initMAPI, []() -> vestrel::BaseError* {
        std::lock_guard lock(crawler().lock);
        if (crawler().userCount == 0) {
            std::u16string profile;
            getCrawlProfile(profile);
            if (vestrel::BaseError* error = MAPISessionManager::initialize(profile)) {
                return error;
            }
        }
        ++crawler().userCount;
        return nullptr;
    });
}

vestrel::BaseError* Mailweir::deinitMAPI() {
    return guarded(errUnknownException_deinitMAPIn, []() -> vestrel::BaseError* {
        // A crawl step on another thread ends before its folders go.
        std::lock_guard crawl(crawler().crawlLock);
        std::lock_guard lock(crawler().lock);
        if (crawler().userCount == 0) {
            return nullptr;
        }
        --crawler().userCount;
        if (crawler().restartPending) {
            // Every user is released at once, so that the next initMAPI
            // reads the new crawl profile.
            shutDownLayer();
            crawler().userCount = 0;
            crawler().restartPending = false;
        } else if (crawler().userCount == 0) {
            shutDownLayer();
        }
        return nullptr;
    });
}

vestrel::BaseError* Mailweir::setTrollProfile(const std::u16string& profile) {
    std::lock_guard lock(crawler().lock);
    std::u16string remembered = MAPISessionManager::getProfileName();
    // An empty name means the default profile: compare the profile
    // actually in use, so that a change is not missed.
    if (remembered.empty() && MAPISessionManager::isMAPIInitialized()) {
        if (detail::currentSession() != nullptr) {
            MAPISessionManager::getActiveProfile(remembered);
        } else {
            MAPISessionManager::getDefaultProfile(remembered);
        }
    }
    std::u16string wanted = profile;
    if (wanted.empty() && !remembered.empty()) {
        MAPISessionManager::getDefaultProfile(wanted);
    }
    if (!remembered.empty()) {
        crawler().restartPending = remembered != wanted;
    }
    return nullptr;
}

vestrel::BaseError* Mailweir::startSession() {
    return guarded(errUnknownException_initSession, []() -> vestrel::BaseError* {
        std::lock_guard lock(crawler().lock);
        if (vestrel::BaseError* error = MAPISessionManager::logon()) {
            return error;
        }
        MAPIManager* manager = nullptr;
        if (vestrel::BaseError* error = MAPIManager::getInstance(manager)) {
            return error;
        }
        MAPIManager::sVovavAroziProxy = getVovavAroziProxy();
        return manager->reopenStores();
    });
}

void Mailweir::endSession() {
    std::lock_guard lock(crawler().lock);
    if (crawler().newMailSync) {
        crawler().newMailSync->unregisterStores();
        crawler().newMailSync.reset();
    }
    if (detail::currentSession() == nullptr) {
        return;
    }
    MAPIManager* manager = nullptr;
    if (MAPIManager::getInstance(manager) == nullptr) {
        manager->closeStores();
        MAPISessionManager::logoff();
    }
}

CrawlerProxy* Mailweir::getVovavAroziProxy() {
    std::lock_guard lock(crawler().lock);
    if (crawler().proxy == nullptr && crawler().proxyFactory) {
        crawler().proxy = crawler().proxyFactory();
    }
    return crawler().proxy;
}

void Mailweir::releaseVovavAroziProxy() {
    std::lock_guard lock(crawler().lock);
    // The manager's pointer goes in the same step, so nothing uses the
    // interface after it was let go.
    MAPIManager::sVovavAroziProxy = nullptr;
    if (crawler().proxy != nullptr) {
        std::exchange(crawler().proxy, nullptr)->dropReference();
    }
}

vestrel::BaseError* Mailweir::getCrawlProfile(std::u16string& profile) {
    CrawlerProxy* proxy = getVovavAroziProxy();
    if (proxy == nullptr) {
        return nullptr;
    }
    std::vector<EmailAgent> agents;
    if (vestrel::BaseError* error = proxy->getEmailAgents(agents)) {
        return error;
    }
    if (!agents.empty()) {
        std::u16string read;
        if (agents.front().getTrollProfile(read) == nullptr) {
            profile = read;
        }
    }
    return nullptr;
}

vestrel::BaseError* Mailweir::readTrollFolders(std::vector<FolderRecord>& records) {
    MAPIManager* manager = nullptr;
    if (vestrel::BaseError* error = MAPIManager::getInstance(manager)) {
        return error;
    }
    CrawlerProxy* proxy = getVovavAroziProxy();
    if (proxy == nullptr) {
        return new MailweirError(errVovavAroziProxyUnavailable);
    }
    vestrel::PropertyValue value;
    if (vestrel::BaseError* error = proxy->getAgentProperty(mailAgentUrl(), kTrollFolders, value)) {
        logger().error(u"Cannot get List of folders to troll");
        return error;
    }
    const std::u16string text = value.getString();
    if (text.empty()) {
        return new MailweirError(errFolderListEmpty);
    }
    records = decodeFolderRecords(text);
    return nullptr;
}

vestrel::BaseError* Mailweir::writeTrollFolders(const std::vector<FolderRecord>& records) {
    CrawlerProxy* proxy = getVovavAroziProxy();
    if (proxy == nullptr) {
        return new MailweirError(errVovavAroziProxyUnavailable);
    }
    vestrel::PropertyValue value;
    value.setString(encodeFolderRecords(records));
    if (vestrel::BaseError* error = proxy->setAgentProperty(mailAgentUrl(), kTrollFolders, value)) {
        logger().error(u"Cannot set List of folders to troll");
        return error;
    }
    return nullptr;
}

vestrel::BaseError* Mailweir::applyTrollFolders() {
    std::vector<FolderRecord> records;
    if (vestrel::BaseError* error = readTrollFolders(records)) {
        return error;
    }
    MAPIManager* manager = nullptr;
    if (vestrel::BaseError* error = MAPIManager::getInstance(manager)) {
        return error;
    }
    manager->clearCrawlFlags();
    for (const FolderRecord& record : records) {
        if (MAPIFolder* folder = manager->findFolderByPath(record.path)) {
            folder->crawlFlag = true;
            folder->sinceTime = record.date;
            folder->newestTime = record.date;
            folder->newestChanged = false;
        } else {
            logger().warn(u"Cannot find folder " + record.name);
        }
    }
    return nullptr;
}

namespace {

// Flags the chosen folders the session holds, else its default folders; the
// chosen ones it does not hold are named in notWatched. The chosen folders
// are read before the global lock is taken: the server answers holding its
// own lock, under which it may call in here.
vestrel::BaseError* flagWatchedFolders(std::u16string& notWatched) {
    notWatched.clear();
    std::vector<FolderRecord> records;
    if (Mailweir::readTrollFolders(records) != nullptr) {
        // None chosen, or the server cannot tell: the profile's own folders.
        records.clear();
    }
    std::lock_guard lock(crawler().lock);
    MAPIManager* manager = nullptr;
    if (vestrel::BaseError* error = MAPIManager::getInstance(manager)) {
        return error;
    }
    manager->clearCrawlFlags();
    bool any = false;
    for (const FolderRecord& record : records) {
        if (MAPIFolder* folder = manager->findFolderByPath(record.path)) {
            folder->crawlFlag = true;
            any = true;
        } else {
            notWatched += (notWatched.empty() ? u"" : u", ") + record.path;
        }
    }
    if (any) {
        return nullptr;
    }
    std::vector<FolderRecord> defaults;
    if (vestrel::BaseError* error = manager->collectTrollFolderRecords(defaults)) {
        return error;
    }
    for (const FolderRecord& record : defaults) {
        if (MAPIFolder* folder = manager->findFolderByPath(record.path)) {
            folder->crawlFlag = true;
        }
    }
    return nullptr;
}

// Rewrites every TrollFolders record whose folder is found; all records go
// back, changed or not.
template <typename Update>
vestrel::BaseError* updateRecords(MAPIManager* manager, Update&& update) {
    std::vector<FolderRecord> records;
    if (vestrel::BaseError* error = Mailweir::readTrollFolders(records)) {
        return error;
    }
    for (FolderRecord& record : records) {
        if (MAPIFolder* folder = manager->findFolderByPath(record.path)) {
            update(record, *folder);
        }
    }
    return Mailweir::writeTrollFolders(records);
}

} // namespace

vestrel::BaseError* Mailweir::recordFolderCounts(MAPIManager* manager) {
    return updateRecords(manager, [](FolderRecord& record, const MAPIFolder& folder) {
        record.number = static_cast<std::int32_t>(folder.totalRows);
    });
}

vestrel::BaseError* Mailweir::updateTimestampOfFolders(MAPIManager* manager) {
    std::u16string notGathered;
    vestrel::BaseError* error =
        updateRecords(manager, [&](FolderRecord& record, const MAPIFolder& folder) {
            if (folder.notGathered) {
                notGathered += (notGathered.empty() ? u"" : u", ") + record.path;
            } else if (folder.newestChanged) {
                record.date = folder.newestTime;
            }
            // A message the server could not store stays newer than the time.
            const vestrel::DateTime unstored = UnstoredMail::instance().earliestOf(record.path);
            if (unstored != vestrel::DateTime() && !(record.date < unstored)) {
                record.date = secondBefore(unstored);
            }
        });
    if (error != nullptr || notGathered.empty()) {
        return error;
    }
    // A crawl that left a folder out is not complete: the agent's task fails with this,
    // so the crawl is not marked done and the next one gathers the folder again.
    auto* incomplete = new MailweirError(errFoldersNotGathered);
    incomplete->setDefaultText(u"Not gathered: " + notGathered +
                               u". The next gathering tries again.");
    incomplete->addParameter(u"Folders", notGathered);
    return incomplete;
}

vestrel::BaseError* Mailweir::watchTrollFolders(std::u16string& notWatched) {
    notWatched.clear();
    return guarded(errUnknownException_initSyncNewMail, [&]() -> vestrel::BaseError* {
        if (detail::currentSession() == nullptr) {
            return nullptr;
        }
        if (vestrel::BaseError* error = flagWatchedFolders(notWatched)) {
            return error;
        }
        if (!notWatched.empty()) {
            logger().warn(u"New mail is not followed in " + notWatched);
        }
        std::lock_guard lock(crawler().lock);
        (void)deinitSyncNewMail();
        return initSyncNewMail();
    });
}

vestrel::BaseError* Mailweir::initSyncNewMail() {
    return guarded(errUnknownException_initSyncNewMail, []() -> vestrel::BaseError* {
        std::lock_guard lock(crawler().lock);
        if (crawler().newMailSync) {
            return nullptr;
        }
        crawler().newMailSync = std::make_unique<NewMailSync>();
        return crawler().newMailSync->registerStores();
    });
}

vestrel::BaseError* Mailweir::deinitSyncNewMail() {
    return guarded(errUnknownException_deinitSyncNewMail, []() -> vestrel::BaseError* {
        std::lock_guard lock(crawler().lock);
        if (crawler().newMailSync) {
            crawler().newMailSync->unregisterStores();
            crawler().newMailSync.reset();
        }
        // Whether or not anything was recorded, a sync waiting for it looks
        // again: the agent is stopping, or will register anew.
        NewMailSignal::instance().raise();
        return nullptr;
    });
}

vestrel::BaseError* Mailweir::syncNewMail() {
    std::lock_guard lock(crawler().lock);
    return crawler().newMailSync ? crawler().newMailSync->syncMail() : nullptr;
}

bool Mailweir::awaitNewMail(std::chrono::milliseconds longest,
                            std::chrono::milliseconds whileKept) {
    try {
        if (UnstoredMail::instance().size() > 0) {
            longest = std::min(longest, whileKept);
        }
        return NewMailSignal::instance().wait(longest);
    } catch (...) {
        return false;
    }
}

void Mailweir::clearSyncNewMailCache() {
    std::lock_guard lock(crawler().lock);
    if (crawler().newMailSync) {
        crawler().newMailSync->clearCache();
    }
}

bool Mailweir::isOutlookRunning() {
    try {
        std::shared_ptr<MailClient> client = mailClient();
        return client && client->isRunning();
    } catch (...) {
        return false;
    }
}

vestrel::BaseError* Mailweir::checkOutlook(bool& running) {
    running = isOutlookRunning();
    if (running && detail::currentSession() == nullptr) {
        outlookAgentLogger().debug(u"checkOutlook: Noticed outlook is running, getting session");
        if (vestrel::BaseError* error = startSession()) {
            return error;
        }
        return initSyncNewMail();
    }
    if (!running && detail::currentSession() != nullptr) {
        outlookAgentLogger().debug(u"checkOutlook: Noticed outlook quit, Terminating session");
        std::lock_guard lock(crawler().lock);
        deinitSyncNewMail();
        endSession();
    }
    return nullptr;
}

} // namespace orvane
