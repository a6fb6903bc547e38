#pragma once

// The mail folders of one message store, found by walking its folder tree
// from the top of the information store (calendar, contact, journal, note
// and task folders and the deleted-items folder left out), and each
// folder's contents read newest first in batches that become nouns. A
// FolderIterator walks the folders marked for crawling, store by store.

#include <cstdint>
#include <orvane/platform/mapi/MapiInterfaces.h>
#include <orvane/server/FolderRecord.h>
#include <string>
#include <vector>
#include <vestrel/BaseError.h>
#include <vestrel/DateTime.h>

namespace orvane {

class MAPIManager;
class MAPIMessageStore;

class MAPIFolder {
public:
    // Rows of a batch; a sampling batch is smaller.
    static constexpr platform::mapi::ULONG kBatchRows = 100;
    static constexpr platform::mapi::ULONG kSampleRows = 5;

    MAPIFolder(MAPIMessageStore* store, std::u16string name, platform::mapi::ULONG cbEntryId,
               const platform::mapi::BYTE* entryId, const MAPIFolder* parent);
    ~MAPIFolder();
    MAPIFolder(const MAPIFolder&) = delete;
    MAPIFolder& operator=(const MAPIFolder&) = delete;

    vestrel::BaseError* openContents(bool quiet);
    vestrel::BaseError* readBatch(platform::mapi::ULONG rows);
    vestrel::BaseError* addMoreMessages() { return readBatch(kBatchRows); }
    vestrel::BaseError* sampleTime();
    bool hasMoreMessages() const;
    void close();
    FolderRecord makeRecord() const;

    const std::u16string& getName() const { return name_; }
    const std::u16string& getPath() const { return path_; }
    const std::u16string& getEntryIdHex() const { return entryIdHex_; }
    const std::u16string& getParentEntryIdHex() const { return parentEntryIdHex_; }
    const std::vector<platform::mapi::BYTE>& entryId() const { return entryId_; }
    MAPIMessageStore* store() const { return store_; }

    // Crawl state, kept across sessions.
    bool crawlFlag = false;
    vestrel::DateTime sinceTime;
    vestrel::DateTime newestTime;
    bool newestChanged = false;
    // The current crawl could not read the folder to its end (it vanished or its
    // table kept failing): its time stamp stays, so the next crawl gathers it again.
    bool notGathered = false;
    platform::mapi::ULONG remainingRows = 0;
    platform::mapi::ULONG totalRows = 0;
    std::int64_t estimateMs = 0;
    // Senders and recipients of the current pass, found by e-mail address
    // and by entry identifier.
    std::int32_t emailAddressSenders = 0;
    std::int32_t mapiIdSenders = 0;
    std::int32_t emailAddressRecipients = 0;
    std::int32_t mapiIdRecipients = 0;

private:
    MAPIMessageStore* store_;
    std::vector<platform::mapi::BYTE> entryId_;
    std::u16string parentEntryIdHex_;
    std::u16string name_;
    std::u16string path_;
    std::u16string entryIdHex_;
    bool quiet_ = false;
    // The quiet early stop relies on the newest-first order.
    bool sortedNewestFirst_ = false;
    platform::mapi::IMAPITable* contents_ = nullptr;
    platform::mapi::IMAPIFolder* folder_ = nullptr;
};

class MAPIFolderList {
public:
    MAPIFolderList() = default;
    ~MAPIFolderList();
    MAPIFolderList(const MAPIFolderList&) = delete;
    MAPIFolderList& operator=(const MAPIFolderList&) = delete;

    vestrel::BaseError* init(MAPIMessageStore* store);
    vestrel::BaseError* addFolder(const std::u16string& name, platform::mapi::ULONG cbEntryId,
                                  const platform::mapi::BYTE* entryId, const MAPIFolder* parent);
    static bool isIncluded(platform::mapi::IMAPIFolder* folder);

    void collectDefaultRecords(std::vector<FolderRecord>& records) const;
    void getChildRecords(const std::u16string& parentHex, std::u16string& text) const;
    MAPIFolder* findByPath(const std::u16string& path) const;
    MAPIFolder* findByEntryId(platform::mapi::ULONG cbEntryId,
                              const platform::mapi::BYTE* entryId) const;
    const std::u16string& getRootEntryIdHex() const { return rootEntryIdHex_; }
    int closeAll();

    // Receive folder first, sent items next, then the walk's order.
    const std::vector<MAPIFolder*>& folders() const { return folders_; }
    bool hasReceiveFolder() const { return hasReceiveFolder_; }

private:
    vestrel::BaseError* walkChildren(platform::mapi::IMAPIFolder* object, const MAPIFolder& folder);

    MAPIMessageStore* store_ = nullptr;
    std::vector<MAPIFolder*> folders_;
    bool hasReceiveFolder_ = false;
    FolderRecord receiveRecord_;
    bool hasSentItems_ = false;
    FolderRecord sentItemsRecord_;
    std::u16string rootEntryIdHex_;
};

class FolderIterator {
public:
    explicit FolderIterator(MAPIManager* manager) : manager_(manager) {}

    vestrel::BaseError* reset();
    bool hasMore() const;
    vestrel::BaseError* next(MAPIFolder*& folder);

private:
    MAPIManager* manager_;
    std::vector<MAPIFolder*> folders_;
    int index_ = -1;
    int count_ = 0;
};

// Keeps mail-like classes ("IPM..." and their reports "REPORT.IPM...").
platform::mapi::HRESULT restrictToIPMClasses(platform::mapi::IMAPITable* table);
bool isIPMClass(std::u16string_view messageClass);

} // namespace orvane
