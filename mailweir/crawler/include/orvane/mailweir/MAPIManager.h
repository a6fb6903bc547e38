#pragma once

// The crawler's root object: the message stores of the logged-on session,
// each with its mail folders, and the session's address book. Everything
// that needs a store, a folder or an object by entry identifier goes
// through the one process-wide manager. Errors are returned (null for
// success).

#include "orvane/mailweir/MAPIFolder.h"

#include <cstdint>
#include <orvane/platform/mapi/MapiInterfaces.h>
#include <orvane/server/FolderRecord.h>
#include <string>
#include <vector>
#include <vestrel/BaseError.h>

namespace orvane {

class VovavAroziProxy;

// What kind of account a store belongs to; a web-mail store's folders are
// shown in the mail client before they are read, and web-mail and IMAP
// messages whose body is not downloaded yet are skipped.
enum AccountKind : std::int32_t { kWebMailAccount = 0, kImapAccount = 1, kOtherAccount = 2 };

class MAPIMessageStore {
public:
    MAPIMessageStore(std::u16string name, platform::mapi::ULONG cbEntryId,
                     const platform::mapi::BYTE* entryId);
    ~MAPIMessageStore();
    MAPIMessageStore(const MAPIMessageStore&) = delete;
    MAPIMessageStore& operator=(const MAPIMessageStore&) = delete;

    vestrel::BaseError* open(bool online);
    vestrel::BaseError* reopen(bool online);
    int close();
    vestrel::BaseError* openEntry(platform::mapi::ULONG cbEntryId,
                                  const platform::mapi::BYTE* entryId,
                                  platform::mapi::IUnknown** object);

    const std::u16string& getName() const { return name_; }
    const std::u16string& getEntryIdHex() const { return entryIdHex_; }
    const std::vector<platform::mapi::BYTE>& entryId() const { return entryId_; }
    const std::vector<platform::mapi::BYTE>& receiveFolderId() const { return receiveFolderId_; }
    // Borrowed; null while closed.
    platform::mapi::IMsgStore* store() const { return store_; }
    MAPIFolderList& folders() { return folders_; }
    const MAPIFolderList& folders() const { return folders_; }
    bool isOpened() const { return opened_; }
    AccountKind accountKind() const { return accountKind_; }

private:
    void readAccountKind();
    vestrel::BaseError* peekReceiveFolder();

    std::vector<platform::mapi::BYTE> entryId_;
    std::u16string name_;
    std::u16string entryIdHex_;
    platform::mapi::IMsgStore* store_ = nullptr;
    std::vector<platform::mapi::BYTE> receiveFolderId_;
    MAPIFolderList folders_;
    bool opened_ = false;
    bool builtOnline_ = false;
    bool builtOffline_ = false;
    AccountKind accountKind_ = kOtherAccount;
};

class MAPIStoreList {
public:
    MAPIStoreList() = default;
    ~MAPIStoreList() { clear(); }
    MAPIStoreList(const MAPIStoreList&) = delete;
    MAPIStoreList& operator=(const MAPIStoreList&) = delete;

    vestrel::BaseError* build(bool online);
    vestrel::BaseError* addStore(const std::u16string& name, const platform::mapi::SRow& row,
                                 bool online);
    vestrel::BaseError* reopen(bool online);
    void clear();

    const std::vector<MAPIMessageStore*>& allStores() const { return allStores_; }
    // The stores whose last open succeeded, the one holding the receive
    // folder first.
    const std::vector<MAPIMessageStore*>& openStores() const { return openStores_; }

private:
    // Puts an opened store into openStores, or warns about a failed one;
    // a failed open's MAPIError is swallowed, any other error returned.
    vestrel::BaseError* admit(MAPIMessageStore& store, vestrel::BaseError* openError);

    std::vector<MAPIMessageStore*> allStores_;
    std::vector<MAPIMessageStore*> openStores_;
};

class MAPIManager {
public:
    // The manager of the current session, made and built on first use.
    static vestrel::BaseError* getInstance(MAPIManager*& manager);
    static void releaseInstance();

    // The server interface crawled and synchronised messages go to; set by
    // the crawl core, not owned.
    static VovavAroziProxy* sVovavAroziProxy;

    virtual ~MAPIManager();

    vestrel::BaseError* getAddressBook(platform::mapi::IAddrBook*& addressBook);
    // An object the session opens, else the first open store that opens it.
    vestrel::BaseError* openEntry(platform::mapi::ULONG cbEntryId,
                                  const platform::mapi::BYTE* entryId,
                                  platform::mapi::IUnknown** object);
    // "FoldersOf:" of the folder with this hex entry identifier (the stores'
    // top folders for an empty one).
    vestrel::BaseError* getFolderRecords(const std::u16string& parentHex, std::u16string& text);
    vestrel::BaseError* collectTrollFolderRecords(std::vector<FolderRecord>& records);
    MAPIFolder* findFolderByEntryId(platform::mapi::ULONG cbEntryId,
                                    const platform::mapi::BYTE* entryId);
    MAPIFolder* findFolderByPath(const std::u16string& path);
    void clearFolderTimestamps();
    void clearCrawlFlags();
    vestrel::BaseError* createFolderIterator(FolderIterator*& iterator);
    vestrel::BaseError* reopenStores();
    int closeStores();

    MAPIStoreList& stores() { return *stores_; }

private:
    MAPIManager();
    vestrel::BaseError* initialize();
    template <typename Visit> void forEachOpenFolder(Visit&& visit);

    MAPIStoreList* stores_ = nullptr;
    platform::mapi::IAddrBook* addressBook_ = nullptr;
    bool initialized_ = false;
};

} // namespace orvane
