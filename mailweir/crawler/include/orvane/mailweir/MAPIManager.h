#pragma once

// The crawler's root object: the message stores of the logged-on session,
// each with its mail folders, and the session's address book. Everything
// that needs a store, a folder or an object by entry identifier goes
// through the one process-wide manager. Errors are returned (null for
// success).

#include "orvane/mailweir/MAPIStoreList.h"

#include <orvane/platform/mapi/IAddrBook.h>
#include <orvane/platform/mapi/IUnknown.h>
#include <orvane/server/FolderRecord.h>
#include <string>
#include <vector>
#include <vestrel/BaseError.h>

namespace orvane {

class FolderIterator;
class MAPIFolder;
class VovavAroziProxy;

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
