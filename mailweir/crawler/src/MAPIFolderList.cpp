#include "orvane/mailweir/MAPIFolderList.h"

#include "CrawlInternals.h"
#include "orvane/mailweir/Logger.h"
#include "orvane/mailweir/MAPIMessageStore.h"
#include "orvane/mailweir/MailweirError.h"
#include "orvane/mailweir/MapiPropertyHelpers.h"

#include <algorithm>
#include <array>
#include <orvane/platform/mapi/IMAPIFolder.h>
#include <orvane/platform/mapi/IMAPISession.h>
#include <orvane/platform/mapi/IMAPITable.h>
#include <orvane/platform/mapi/IMsgStore.h>
#include <orvane/platform/mapi/IUnknown.h>
#include <orvane/platform/mapi/MapiRef.h>

namespace orvane {

using namespace platform::mapi;

namespace {

// False also when the comparison itself fails.
bool sameEntry(ULONG cb1, const BYTE* id1, ULONG cb2, const BYTE* id2, bool* failed = nullptr) {
    IMAPISession* session = detail::currentSession();
    ULONG result = 0;
    HRESULT hr = session == nullptr ? MAPI_E_END_OF_SESSION
                                    : session->CompareEntryIDs(cb1, id1, cb2, id2, 0, &result);
    if (failed != nullptr) {
        *failed = FAILED(hr);
    }
    return SUCCEEDED(hr) && result != 0;
}

// One binary property of the store, empty when the store has none; only a
// failing read is an error.
HRESULT storeBinary(IMsgStore* store, ULONG tag, std::vector<BYTE>& bytes) {
    const SPropTagArray tags{1, &tag};
    ULONG count = 0;
    MAPIBufferHolder<SPropValue> value;
    HRESULT hr = store->GetProps(&tags, 0, &count, value.out());
    if (SUCCEEDED(hr) && count == 1 && value->ulPropTag == tag) {
        bytes.assign(value->Value.bin.lpb, value->Value.bin.lpb + value->Value.bin.cb);
    }
    return hr;
}

} // namespace

MAPIFolderList::~MAPIFolderList() {
    for (MAPIFolder* folder : folders_) {
        delete folder;
    }
}

vestrel::BaseError* MAPIFolderList::init(MAPIMessageStore* store) {
    hasReceiveFolder_ = false;
    store_ = store;
    const ULONG tags[] = {PR_IPM_SUBTREE_ENTRYID, PR_DISPLAY_NAME_A};
    SPropTagArray tagArray{2, tags};
    ULONG count = 0;
    MAPIBufferHolder<SPropValue> values;
    HRESULT hr = store->store()->GetProps(&tagArray, 0, &count, values.out());
    if (FAILED(hr)) {
        return newMAPIError(hr, errBadRootFolderEntryID, store->getName());
    }
    std::u16string name;
    if (vestrel::BaseError* error = getStringProp(values.get()[1], name)) {
        return error;
    }
    outlookAgentLogger().info(u"Adding folders for message store: " + name);
    const SPropValue& top = values.get()[0];
    const bool hasTop = top.ulPropTag == PR_IPM_SUBTREE_ENTRYID;
    const ULONG cb = hasTop ? top.Value.bin.cb : 0;
    const BYTE* id = hasTop ? top.Value.bin.lpb : nullptr;
    rootEntryIdHex_ = hasTop ? entryIdToHex(cb, id) : std::u16string();
    if (addFolder(name, cb, id, nullptr) != nullptr) {
        outlookAgentLogger().warn(u"** Error adding folder: " + name);
    }
    return nullptr;
}

bool MAPIFolderList::isIncluded(IMAPIFolder* folder) {
    static constexpr std::array<std::string_view, 5> kLeftOut = {
        "IPF.Appointment", "IPF.Contact", "IPF.Journal", "IPF.StickyNote", "IPF.Task"};
    MAPIBufferHolder<SPropValue> value;
    if (FAILED(HrGetOneProp(folder, PR_CONTAINER_CLASS_A, value.out())) ||
        value->ulPropTag != PR_CONTAINER_CLASS_A || value->Value.lpszA == nullptr) {
        return true;
    }
    return std::find(kLeftOut.begin(), kLeftOut.end(), value->Value.lpszA) == kLeftOut.end();
}

vestrel::BaseError* MAPIFolderList::addFolder(const std::u16string& name, ULONG cbEntryId,
                                              const BYTE* entryId, const MAPIFolder* parent) {
    ULONG type = 0;
    MapiRef<IMAPIFolder> object;
    HRESULT hr = store_->store()->OpenEntry(cbEntryId, entryId, &IID_IMAPIFolder, 0, &type,
                                            object.outAs<IUnknown>());
    if (FAILED(hr)) {
        return newMAPIError(hr, errBadRootObjectInMessageStore, name);
    }
    if (type != MAPI_FOLDER) {
        return newMAPIError(MAPI_E_INVALID_OBJECT, errBadRootObjectInMessageStore, name);
    }
    if (!isIncluded(object.get())) {
        return nullptr;
    }
    MAPIBufferHolder<SPropValue> ownId;
    if (FAILED(hr = HrGetOneProp(object.get(), PR_ENTRYID, ownId.out()))) {
        return newMAPIError(hr, errCantGetEntryID, name);
    }
    outlookAgentLogger().debug(u"Adding Folder: " + name);
    auto* folder = new MAPIFolder(store_, name, ownId->Value.bin.cb, ownId->Value.bin.lpb, parent);

    const std::vector<BYTE>& receive = store_->receiveFolderId();
    std::vector<BYTE> sentItems;
    if (!receive.empty() &&
        sameEntry(cbEntryId, entryId, static_cast<ULONG>(receive.size()), receive.data())) {
        receiveRecord_ = folder->makeRecord();
        hasReceiveFolder_ = true;
        folders_.insert(folders_.begin(), folder);
    } else if (SUCCEEDED(storeBinary(store_->store(), PR_IPM_SENTMAIL_ENTRYID, sentItems)) &&
               !sentItems.empty() &&
               sameEntry(cbEntryId, entryId, static_cast<ULONG>(sentItems.size()),
                         sentItems.data())) {
        sentItemsRecord_ = folder->makeRecord();
        hasSentItems_ = true;
        folders_.insert(folders_.begin() + (hasReceiveFolder_ ? 1 : 0), folder);
    } else {
        folders_.push_back(folder);
    }
    return walkChildren(object.get(), *folder);
}

vestrel::BaseError* MAPIFolderList::walkChildren(IMAPIFolder* object, const MAPIFolder& folder) {
    const std::u16string& path = folder.getPath();
    MapiRef<IMAPITable> children;
    HRESULT hr = object->OpenProperty(PR_CONTAINER_HIERARCHY, &IID_IMAPITable, 0, 0,
                                      children.outAs<IUnknown>());
    if (FAILED(hr)) {
        return newMAPIError(hr, errBadChildFoldersInMessageStore, path);
    }
    std::vector<BYTE> wastebasket;
    if (FAILED(hr = storeBinary(store_->store(), PR_IPM_WASTEBASKET_ENTRYID, wastebasket))) {
        return newMAPIError(hr, errBadDeletedItemInfo, path);
    }
    ULONG remaining = 0;
    if (FAILED(hr = children->GetRowCount(0, &remaining))) {
        return newMAPIError(hr, errBadRowCountInStoredFolders, path);
    }
    if (remaining == 0) {
        return nullptr;
    }
    const ULONG columns[] = {PR_ENTRYID, PR_RECORD_KEY, PR_DISPLAY_NAME_A};
    SPropTagArray tags{3, columns};
    if (FAILED(hr = children->SetColumns(&tags, TBL_BATCH))) {
        return newMAPIError(hr, errCantSetColumnsInStoredFolders, path);
    }
    while (remaining > 0) {
        RowSetHolder rows;
        if (FAILED(hr = children->QueryRows(static_cast<LONG>(remaining), 0, rows.out()))) {
            return newMAPIError(hr, errCantQueryFoldersInMessageStore, path);
        }
        if (rows->cRows == 0) {
            break;
        }
        for (ULONG i = 0; i < rows->cRows; ++i) {
            const SRow& row = rows->aRow[i];
            const SPropValue& id = row.lpProps[0];
            const ULONG cb = id.ulPropTag == PR_ENTRYID ? id.Value.bin.cb : 0;
            const BYTE* bytes = id.ulPropTag == PR_ENTRYID ? id.Value.bin.lpb : nullptr;
            if (!wastebasket.empty()) {
                bool compareFailed = false;
                if (sameEntry(cb, bytes, static_cast<ULONG>(wastebasket.size()), wastebasket.data(),
                              &compareFailed)) {
                    continue;
                }
                if (compareFailed) {
                    outlookAgentLogger().warn(
                        u"Cannot compare entry IDs, assuming folder not deleted");
                }
            }
            std::u16string childName;
            vestrel::BaseError* error = getStringProp(row.lpProps[2], childName);
            if (error == nullptr) {
                error = addFolder(childName, cb, bytes, &folder);
            }
            if (error != nullptr) {
                outlookAgentLogger().warn(u"** Error adding folder: " + childName);
                if (error->getSeverity() >= vestrel::kSeverityFatal) {
                    return error;
                }
                error->report();
            }
        }
        remaining -= std::min(remaining, rows->cRows);
    }
    return nullptr;
}

void MAPIFolderList::collectDefaultRecords(std::vector<FolderRecord>& records) const {
    if (hasReceiveFolder_) {
        records.push_back(receiveRecord_);
    }
    if (hasSentItems_) {
        records.push_back(sentItemsRecord_);
    }
}

void MAPIFolderList::getChildRecords(const std::u16string& parentHex, std::u16string& text) const {
    std::vector<FolderRecord> records;
    for (const MAPIFolder* folder : folders_) {
        if (folder->getParentEntryIdHex() == parentHex) {
            records.push_back(folder->makeRecord());
        }
    }
    text.clear();
    if (!records.empty()) {
        text = encodeFolderRecords(records);
    }
}

MAPIFolder* MAPIFolderList::findByPath(const std::u16string& path) const {
    for (MAPIFolder* folder : folders_) {
        if (folder->getPath() == path) {
            return folder;
        }
    }
    return nullptr;
}

MAPIFolder* MAPIFolderList::findByEntryId(ULONG cbEntryId, const BYTE* entryId) const {
    for (MAPIFolder* folder : folders_) {
        if (sameEntry(static_cast<ULONG>(folder->entryId().size()), folder->entryId().data(),
                      cbEntryId, entryId)) {
            return folder;
        }
    }
    return nullptr;
}

int MAPIFolderList::closeAll() {
    for (MAPIFolder* folder : folders_) {
        folder->close();
    }
    return 0;
}

} // namespace orvane
