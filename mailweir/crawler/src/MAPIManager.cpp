#include "orvane/mailweir/MAPIManager.h"

#include "CrawlInternals.h"
#include "orvane/mailweir/FolderIterator.h"
#include "orvane/mailweir/Logger.h"
#include "orvane/mailweir/MAPIFolder.h"
#include "orvane/mailweir/MAPIMessageStore.h"
#include "orvane/mailweir/MAPISessionManager.h"
#include "orvane/mailweir/MAPIStoreList.h"
#include "orvane/mailweir/MailweirError.h"
#include "orvane/mailweir/MapiPropertyHelpers.h"

#include <mutex>
#include <orvane/platform/mapi/IAddrBook.h>
#include <orvane/platform/mapi/IMAPISession.h>
#include <orvane/platform/mapi/IUnknown.h>
#include <utility>

namespace orvane {

using namespace platform::mapi;

VovavAroziProxy* MAPIManager::sVovavAroziProxy = nullptr;

namespace {

std::recursive_mutex gInstanceLock;
MAPIManager* gInstance = nullptr;

const Logger& logger() {
    static const Logger kLogger("orvane.Mailweir.MAPIManager");
    return kLogger;
}

} // namespace

MAPIManager::MAPIManager() {
    sVovavAroziProxy = nullptr;
}

MAPIManager::~MAPIManager() {
    if (addressBook_ != nullptr) {
        addressBook_->Release();
    }
    delete stores_;
    sVovavAroziProxy = nullptr;
}

vestrel::BaseError* MAPIManager::initialize() {
    if (stores_ == nullptr) {
        stores_ = new MAPIStoreList;
    }
    logger().debug(u"Building folder list");
    if (vestrel::BaseError* error = stores_->build(MAPISessionManager::isExchangeOnline())) {
        MAPISessionManager::logoff();
        return error;
    }
    initialized_ = true;
    return nullptr;
}

vestrel::BaseError* MAPIManager::getInstance(MAPIManager*& manager) {
    std::lock_guard lock(gInstanceLock);
    if (detail::currentSession() == nullptr) {
        manager = nullptr;
        return new MailweirError(errNotLoggedIn);
    }
    if (gInstance == nullptr) {
        auto* created = new MAPIManager;
        if (vestrel::BaseError* error = created->initialize()) {
            delete created;
            manager = nullptr;
            return error;
        }
        gInstance = created;
    }
    if (!gInstance->initialized_ || detail::currentSession() == nullptr) {
        manager = nullptr;
        gInstance = nullptr;
        return new MailweirError(errMAPIManagerInvaild);
    }
    manager = gInstance;
    return nullptr;
}

void MAPIManager::releaseInstance() {
    std::lock_guard lock(gInstanceLock);
    delete std::exchange(gInstance, nullptr);
}

vestrel::BaseError* MAPIManager::getAddressBook(IAddrBook*& addressBook) {
    if (addressBook_ == nullptr) {
        IMAPISession* session = detail::currentSession();
        HRESULT hr = session == nullptr
                         ? MAPI_E_END_OF_SESSION
                         : session->OpenAddressBook(0, nullptr, AB_NO_DIALOG, &addressBook_);
        if (FAILED(hr)) {
            addressBook_ = nullptr;
            return newMAPIError(hr, errNoAddressBook, u"Address Book");
        }
    }
    addressBook = addressBook_;
    return nullptr;
}

vestrel::BaseError* MAPIManager::openEntry(ULONG cbEntryId, const BYTE* entryId,
                                           IUnknown** object) {
    IMAPISession* session = detail::currentSession();
    ULONG type = 0;
    HRESULT hr = session == nullptr ? MAPI_E_END_OF_SESSION
                                    : session->OpenEntry(cbEntryId, entryId, nullptr,
                                                         MAPI_DEFERRED_ERRORS, &type, object);
    if (SUCCEEDED(hr)) {
        return nullptr;
    }
    // Callers rely on an object whenever no error comes back, so the
    // session's own failure stands when no store is open to try.
    vestrel::BaseError* error = newMAPIError(hr, errBadMessageStoreEntry, u"Session");
    for (MAPIMessageStore* store : stores_->openStores()) {
        error = store->openEntry(cbEntryId, entryId, object);
        if (error == nullptr) {
            return nullptr;
        }
    }
    return error;
}

vestrel::BaseError* MAPIManager::getFolderRecords(const std::u16string& parentHex,
                                                  std::u16string& text) {
    text.clear();
    if (!parentHex.empty()) {
        for (MAPIMessageStore* store : stores_->openStores()) {
            store->folders().getChildRecords(parentHex, text);
            if (!text.empty()) {
                break;
            }
        }
        return nullptr;
    }
    // A store of the profile that did not open (its folder mistyped, say) is
    // the user's to mend: the folders to choose from are not all there.
    if (vestrel::BaseError* unopened = stores_->firstOpenFailure()) {
        // The caller's pool holds it as long as the caller may.
        unopened->addReference();
        unopened->autorelease();
        return unopened;
    }
    std::vector<FolderRecord> roots;
    for (MAPIMessageStore* store : stores_->openStores()) {
        if (store->folders().getRootEntryIdHex().empty()) {
            continue;
        }
        FolderRecord record;
        record.path = store->getName();
        record.name = store->getName();
        record.entryIdHex = store->folders().getRootEntryIdHex();
        roots.push_back(std::move(record));
    }
    text = encodeFolderRecords(roots);
    return nullptr;
}

vestrel::BaseError* MAPIManager::collectTrollFolderRecords(std::vector<FolderRecord>& records) {
    for (MAPIMessageStore* store : stores_->openStores()) {
        store->folders().collectDefaultRecords(records);
    }
    return nullptr;
}

MAPIFolder* MAPIManager::findFolderByEntryId(ULONG cbEntryId, const BYTE* entryId) {
    for (MAPIMessageStore* store : stores_->openStores()) {
        if (MAPIFolder* folder = store->folders().findByEntryId(cbEntryId, entryId)) {
            return folder;
        }
    }
    return nullptr;
}

MAPIFolder* MAPIManager::findFolderByPath(const std::u16string& path) {
    for (MAPIMessageStore* store : stores_->openStores()) {
        if (MAPIFolder* folder = store->folders().findByPath(path)) {
            return folder;
        }
    }
    return nullptr;
}

template <typename Visit> void MAPIManager::forEachOpenFolder(Visit&& visit) {
    for (MAPIMessageStore* store : stores_->openStores()) {
        for (MAPIFolder* folder : store->folders().folders()) {
            visit(*folder);
        }
    }
}

void MAPIManager::clearFolderTimestamps() {
    forEachOpenFolder([](MAPIFolder& folder) {
        folder.newestTime.clear();
        folder.newestChanged = false;
    });
}

void MAPIManager::clearCrawlFlags() {
    forEachOpenFolder([](MAPIFolder& folder) { folder.crawlFlag = false; });
}

vestrel::BaseError* MAPIManager::createFolderIterator(FolderIterator*& iterator) {
    iterator = new FolderIterator(this);
    return nullptr;
}

vestrel::BaseError* MAPIManager::reopenStores() {
    return stores_->reopen(MAPISessionManager::isExchangeOnline());
}

int MAPIManager::closeStores() {
    if (addressBook_ != nullptr) {
        std::exchange(addressBook_, nullptr)->Release();
    }
    for (MAPIMessageStore* store : stores_->allStores()) {
        store->close();
    }
    return 0;
}

} // namespace orvane
