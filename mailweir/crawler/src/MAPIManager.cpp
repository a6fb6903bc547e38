#include "orvane/mailweir/MAPIManager.h"

#include "CrawlInternals.h"
#include "orvane/mailweir/Logger.h"
#include "orvane/mailweir/MAPISessionManager.h"
#include "orvane/mailweir/MailClientControl.h"
#include "orvane/mailweir/MailweirError.h"
#include "orvane/mailweir/MapiPropertyHelpers.h"

#include <algorithm>
#include <mutex>
#include <orvane/platform/mapi/MapiRef.h>
#include <orvane/platform/registry/RegistryKey.h>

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

bool isMAPIError(vestrel::BaseError* error) {
    return dynamic_cast<MAPIError*>(error) != nullptr;
}

} // namespace

// Stores ----------------------------------------------------------------

MAPIMessageStore::MAPIMessageStore(std::u16string name, ULONG cbEntryId, const BYTE* entryId)
    : entryId_(entryId, entryId + cbEntryId), name_(std::move(name)),
      entryIdHex_(entryIdToHex(cbEntryId, entryId)) {}

MAPIMessageStore::~MAPIMessageStore() {
    close();
}

vestrel::BaseError* MAPIMessageStore::open(bool online) {
    bool buildFolders = false;
    if (online) {
        buildFolders = !builtOnline_;
        builtOnline_ = true;
    } else {
        buildFolders = !builtOnline_ && !builtOffline_;
        builtOffline_ = true;
    }
    if (store_ == nullptr) {
        IMAPISession* session = detail::currentSession();
        if (session == nullptr) {
            return newMAPIError(MAPI_E_END_OF_SESSION, errCantOpenMessageStore, name_);
        }
        HRESULT hr = session->OpenMsgStore(0, static_cast<ULONG>(entryId_.size()), entryId_.data(),
                                           nullptr, MDB_NO_DIALOG | MAPI_DEFERRED_ERRORS, &store_);
        if (FAILED(hr)) {
            store_ = nullptr;
            return newMAPIError(hr, errCantOpenMessageStore, name_);
        }
        opened_ = true;
        readAccountKind();
        ULONG cb = 0;
        MAPIBufferHolder<BYTE> receive;
        if (SUCCEEDED(store_->GetReceiveFolder(nullptr, 0, &cb, receive.out(), nullptr)) &&
            receive.get() != nullptr) {
            receiveFolderId_.assign(receive.get(), receive.get() + cb);
        }
        if (accountKind_ == kWebMailAccount) {
            peekReceiveFolder();
        }
    }
    if (buildFolders) {
        // A store first met offline is walked again online on top of the
        // first walk's folders: a crawl may still point at those, and
        // look-ups find the newer ones, which the walk puts first.
        return folders_.init(this);
    }
    return nullptr;
}

vestrel::BaseError* MAPIMessageStore::reopen(bool online) {
    return open(online);
}

int MAPIMessageStore::close() {
    folders_.closeAll();
    if (opened_ && store_ != nullptr) {
        ULONG flags = LOGOFF_PURGE;
        store_->StoreLogoff(&flags);
        store_->Release();
    }
    store_ = nullptr;
    opened_ = false;
    return 0;
}

vestrel::BaseError* MAPIMessageStore::openEntry(ULONG cbEntryId, const BYTE* entryId,
                                                IUnknown** object) {
    ULONG type = 0;
    HRESULT hr = store_ == nullptr ? MAPI_E_END_OF_SESSION
                                   : store_->OpenEntry(cbEntryId, entryId, nullptr,
                                                       MAPI_DEFERRED_ERRORS, &type, object);
    if (FAILED(hr)) {
        return newMAPIError(hr, errBadMessageStoreEntry, name_);
    }
    return nullptr;
}

// Web-mail and IMAP accounts are named in the mail profile's account
// settings; any other store, or a profile without them, is of the other kind.
void MAPIMessageStore::readAccountKind() {
    namespace registry = platform::registry;
    const std::u16string path =
        u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging "
        u"Subsystem\\Profiles\\" +
        MAPISessionManager::getProfileName() + u"\\9375CFF0413111d3B88A00104B2A6676";
    registry::RegistryKey accounts;
    if (registry::RegistryKey::root(registry::RootKey::currentUser)
            .open(path, registry::kKeyRead, accounts) != registry::kErrorSuccess) {
        return;
    }
    auto accountNameIs = [this](const registry::RegistryKey& key) {
        registry::RegistryValue value;
        if (key.queryValue(u"Account Name", value) != registry::kErrorSuccess) {
            return false;
        }
        // Zero-terminated UTF-16, bounded by the value's own size.
        std::u16string name;
        for (std::size_t i = 0; i + 1 < value.data.size(); i += 2) {
            char16_t c = static_cast<char16_t>(value.data[i] | (value.data[i + 1] << 8));
            if (c == 0) {
                break;
            }
            name += c;
        }
        return name == name_;
    };
    std::u16string subName;
    for (std::uint32_t i = 0; accounts.enumKey(i, subName) == registry::kErrorSuccess; ++i) {
        registry::RegistryKey account;
        if (accounts.open(subName, registry::kKeyRead, account) != registry::kErrorSuccess) {
            continue;
        }
        registry::RegistryValue value;
        if (account.queryValue(u"HTTP Server URL", value) == registry::kErrorSuccess &&
            accountNameIs(account)) {
            accountKind_ = kWebMailAccount;
        } else if (account.queryValue(u"IMAP Server", value) == registry::kErrorSuccess &&
                   accountNameIs(account)) {
            accountKind_ = kImapAccount;
        }
    }
}

vestrel::BaseError* MAPIMessageStore::peekReceiveFolder() {
    static const std::u16string kObject = u"PeekReceiveFolder";
    ULONG type = 0;
    MapiRef<IMAPIFolder> folder;
    HRESULT hr =
        store_->OpenEntry(static_cast<ULONG>(receiveFolderId_.size()), receiveFolderId_.data(),
                          nullptr, MAPI_DEFERRED_ERRORS, &type, folder.outAs<IUnknown>());
    if (FAILED(hr)) {
        return newMAPIError(hr, errBadTableContents, kObject);
    }
    MAPIBufferHolder<SPropValue> name;
    if (FAILED(hr = HrGetOneProp(folder.get(), PR_DISPLAY_NAME_A, name.out()))) {
        return newMAPIError(hr, errBadTableContents, kObject);
    }
    std::u16string folderName;
    if (vestrel::BaseError* error = getStringProp(*name.get(), folderName)) {
        return error;
    }
    showMailClientFolder(name_, folderName);
    return nullptr;
}

// Store list ------------------------------------------------------------

vestrel::BaseError* MAPIStoreList::build(bool online) {
    static const std::u16string kObject = u"MAPIStoreList";
    openStores_.clear();
    IMAPISession* session = detail::currentSession();
    MapiRef<IMAPITable> table;
    HRESULT hr =
        session == nullptr ? MAPI_E_END_OF_SESSION : session->GetMsgStoresTable(0, table.out());
    if (FAILED(hr)) {
        return newMAPIError(hr, errBadMessageStore, kObject);
    }
    const ULONG columns[] = {PR_ENTRYID, PR_DISPLAY_NAME_A, PR_MDB_PROVIDER};
    SPropTagArray tags{3, columns};
    RowSetHolder rows;
    if (FAILED(hr = HrQueryAllRows(table.get(), &tags, nullptr, nullptr, 0, rows.out()))) {
        return newMAPIError(hr, errCantQueryMessageStore, kObject);
    }
    for (ULONG i = 0; i < rows->cRows; ++i) {
        const SRow& row = rows->aRow[i];
        std::u16string name;
        vestrel::BaseError* error = getStringProp(row.lpProps[1], name);
        if (error == nullptr) {
            if (name == u"Public Folders") {
                continue;
            }
            error = addStore(name, row, online);
        }
        if (error != nullptr) {
            if (error->getSeverity() >= vestrel::kSeverityFatal) {
                return error;
            }
            error->report();
        }
    }
    return nullptr;
}

vestrel::BaseError* MAPIStoreList::addStore(const std::u16string& name, const SRow& row,
                                            bool online) {
    const SPropValue& id = row.lpProps[0];
    const bool hasId = id.ulPropTag == PR_ENTRYID;
    auto* store =
        new MAPIMessageStore(name, hasId ? id.Value.bin.cb : 0, hasId ? id.Value.bin.lpb : nullptr);
    allStores_.push_back(store);
    return admit(*store, store->open(online));
}

vestrel::BaseError* MAPIStoreList::admit(MAPIMessageStore& store, vestrel::BaseError* openError) {
    if (openError == nullptr) {
        if (store.folders().hasReceiveFolder()) {
            openStores_.insert(openStores_.begin(), &store);
        } else {
            openStores_.push_back(&store);
        }
        return nullptr;
    }
    outlookAgentLogger().warn(u"Error Adding message store: " + store.getName());
    return isMAPIError(openError) ? nullptr : openError;
}

vestrel::BaseError* MAPIStoreList::reopen(bool online) {
    openStores_.clear();
    for (MAPIMessageStore* store : allStores_) {
        if (vestrel::BaseError* error = admit(*store, store->reopen(online))) {
            return error;
        }
    }
    return nullptr;
}

void MAPIStoreList::clear() {
    openStores_.clear();
    for (MAPIMessageStore* store : allStores_) {
        delete store;
    }
    allStores_.clear();
}

// Manager ---------------------------------------------------------------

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
