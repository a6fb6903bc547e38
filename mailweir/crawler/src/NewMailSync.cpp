#include "orvane/mailweir/NewMailSync.h"

#include "CrawlInternals.h"
#include "orvane/mailweir/CrawlerProxy.h"
#include "orvane/mailweir/FolderIterator.h"
#include "orvane/mailweir/Logger.h"
#include "orvane/mailweir/MAPIFolder.h"
#include "orvane/mailweir/MAPIManager.h"
#include "orvane/mailweir/MAPIMessageStore.h"
#include "orvane/mailweir/MailweirError.h"
#include "orvane/mailweir/UnstoredMail.h"

#include <memory>
#include <pthread.h>
#include <set>

namespace orvane {

using namespace platform::mapi;

namespace {} // namespace

NewMailSync::~NewMailSync() {
    for (auto& [id, sink] : sinks_) {
        sink->Release();
    }
}

vestrel::BaseError* NewMailSync::registerStores() {
    if (registered_) {
        return nullptr;
    }
    outlookAgentLogger().debugf("\n\nRegistering for mail created notifications on thread %ld\n",
                                static_cast<long>(pthread_self()));
    MAPIManager* manager = nullptr;
    if (vestrel::BaseError* error = MAPIManager::getInstance(manager)) {
        unregisterStores();
        return error;
    }
    if (manager == nullptr) {
        return new MailweirError(errMAPIManagerUnavailableAdvise);
    }
    FolderIterator* raw = nullptr;
    manager->createFolderIterator(raw);
    std::unique_ptr<FolderIterator> iterator(raw);
    auto fail = [this](vestrel::BaseError* error) {
        unregisterStores();
        return error;
    };
    if (vestrel::BaseError* error = iterator->reset()) {
        return fail(error);
    }
    while (iterator->hasMore()) {
        MAPIFolder* folder = nullptr;
        if (vestrel::BaseError* error = iterator->next(folder)) {
            return fail(error);
        }
        MAPIMessageStore* store = folder->store();
        if (store == nullptr || store->store() == nullptr || sinks_.contains(store->entryId())) {
            continue;
        }
        auto* sink = new MAPIAdviseMessageStore(static_cast<ULONG>(store->entryId().size()),
                                                store->entryId().data(), store->store());
        vestrel::BaseError* error = sink->registerNotifications();
        if (error == nullptr) {
            sinks_.emplace(store->entryId(), sink);
            continue;
        }
        sink->Release();
        if (dynamic_cast<MAPIError*>(error) == nullptr) {
            return fail(error);
        }
    }
    registered_ = true;
    return nullptr;
}

vestrel::BaseError* NewMailSync::syncMail() {
    outlookAgentLogger().debug(u"Synching new, deleted and moved mail");
    std::vector<std::u16string> urls;
    for (auto& [id, sink] : sinks_) {
        sink->drainCache(urls);
    }
    // What the server could not store before is offered again, until stored.
    const std::set<std::u16string> drained(urls.begin(), urls.end());
    for (std::u16string& url : UnstoredMail::instance().urls()) {
        if (!drained.contains(url)) {
            urls.push_back(std::move(url));
        }
    }
    if (urls.empty()) {
        return nullptr;
    }
    MAPIManager* manager = nullptr;
    if (vestrel::BaseError* error = MAPIManager::getInstance(manager)) {
        return error;
    }
    if (manager == nullptr) {
        return new MailweirError(errMAPIManagerUnavailableThread);
    }
    CrawlerProxy* proxy = detail::existingProxy();
    if (proxy == nullptr) {
        return new MailweirError(errVovavAroziProxyUnavailable);
    }
    return proxy->syncNoun(urls);
}

void NewMailSync::unregisterStores() {
    outlookAgentLogger().debug(u"Unregistering for mail created notifications");
    for (auto& [id, sink] : sinks_) {
        sink->unadvise();
        sink->Release();
    }
    sinks_.clear();
    registered_ = false;
}

void NewMailSync::clearCache() {
    outlookAgentLogger().debug(u"Clearing mail created cache");
    for (auto& [id, sink] : sinks_) {
        sink->clearCache();
    }
}

} // namespace orvane
