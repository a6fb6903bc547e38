#pragma once

// The crawler's core behind the mail agent's native methods: MAPI users
// and sessions, the crawl profile, the folder selection kept in the mail
// agent's properties, new-mail notifications, the mail client coming and
// going, and the crawl itself run as short steps. A crawl is driven as
// initMAPI, setTrollProfile, initTroll, addMoreMessages while it answers
// more, deinitTroll, then updateTimestampOfFolders; every initMAPI is
// balanced by a deinitMAPI. Errors are returned (null for success); none
// of these lets an exception out.

#include "orvane/mailweir/CrawlStatus.h"
#include "orvane/mailweir/CrawlerProxy.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <orvane/server/FolderRecord.h>
#include <string>
#include <vector>
#include <vestrel/BaseError.h>

namespace orvane {

class MAPIManager;

struct Mailweir {
    // Serialises MAPI start and stop, sessions, new-mail registration and
    // draining, and the server interface; re-entrant for its owner.
    static std::recursive_mutex& globalLock();

    // How the server interface is made on first use; the bridge sets it
    // once when the library is loaded.
    static void setProxyFactory(std::function<CrawlerProxy*()> factory);

    static vestrel::BaseError* initMAPI();
    static vestrel::BaseError* deinitMAPI();
    static vestrel::BaseError* startSession();
    // The caller holds globalLock.
    static void endSession();
    static vestrel::BaseError* setTrollProfile(const std::u16string& profile);
    static vestrel::BaseError* updateTimestampOfFolders(MAPIManager* manager);
    static vestrel::BaseError* recordFolderCounts(MAPIManager* manager);
    static vestrel::BaseError* initSyncNewMail();
    static vestrel::BaseError* deinitSyncNewMail();
    // Starts a session when the mail client appeared, ends it when it
    // went; running tells which.
    static vestrel::BaseError* checkOutlook(bool& running);
    static bool isOutlookRunning();
    // Made through the factory when there is none yet.
    static CrawlerProxy* getVovavAroziProxy();
    static void releaseVovavAroziProxy();
    static vestrel::BaseError* getCrawlProfile(std::u16string& profile);
    static vestrel::BaseError* readTrollFolders(std::vector<FolderRecord>& records);
    static vestrel::BaseError* writeTrollFolders(const std::vector<FolderRecord>& records);
    static vestrel::BaseError* applyTrollFolders();
    // The new-mail watch of the open session follows the chosen folders it
    // holds; when it holds none of them (the profile was changed), its
    // profile's own receiving and sent folders, as before any choice.
    // notWatched names the chosen folders the session does not hold,
    // separated by ", ". Without a session nothing is watched yet: the
    // session's start does it.
    static vestrel::BaseError* watchTrollFolders(std::u16string& notWatched);

    // The crawl: folders opened and sampled, then one batch per step. While
    // the folders are counted, the agent (when given) receives the count so
    // far after each folder, so a large mailbox shows progress at once.
    static vestrel::BaseError* initTroll(bool quiet, CrawlStatusReceiver* agent = nullptr);
    // The status the agent shows once initTroll succeeded.
    static CrawlStatus initialStatus();
    static vestrel::BaseError* addMoreMessages(CrawlStatusReceiver* agent, bool& more);
    static vestrel::BaseError* deinitTroll();

    // New mail: drains every store's record into one syncNoun call, or
    // forgets what was recorded.
    static vestrel::BaseError* syncNewMail();
    static void clearSyncNewMailCache();
    // Sleeps until there is something for syncNewMail: a store recorded a
    // change, the first message the server could not store was kept, or
    // deinitSyncNewMail was called; at most longest, and at most whileKept
    // while kept mail waits to be offered again. True when woken by one of
    // those.
    static bool awaitNewMail(std::chrono::milliseconds longest,
                             std::chrono::milliseconds whileKept);

    // For the agent's status and for tests.
    static int userCount();
    static bool hasNewMailSync();
};

} // namespace orvane
