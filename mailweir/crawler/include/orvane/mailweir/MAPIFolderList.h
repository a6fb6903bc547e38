#pragma once

// The mail folders of one message store, found by walking its folder tree
// from the top of the information store (calendar, contact, journal, note
// and task folders and the deleted-items folder left out).

#include "orvane/mailweir/MAPIFolder.h"

#include <orvane/platform/mapi/IMAPIFolder.h>
#include <orvane/server/FolderRecord.h>
#include <string>
#include <vector>
#include <vestrel/BaseError.h>

namespace orvane {

class MAPIMessageStore;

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

} // namespace orvane
