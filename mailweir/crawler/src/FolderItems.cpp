#include "orvane/mailweir/FolderItems.h"

#include "orvane/mailweir/MAPIFolder.h"
#include "orvane/mailweir/MAPIManager.h"
#include "orvane/mailweir/MailweirError.h"
#include "orvane/mailweir/MapiPropertyHelpers.h"

#include <algorithm>
#include <orvane/platform/mapi/IMAPIContainer.h>
#include <orvane/platform/mapi/IMAPIFolder.h>
#include <orvane/platform/mapi/IMAPIProp.h>
#include <orvane/platform/mapi/IUnknown.h>
#include <orvane/platform/mapi/Mapi.h>
#include <orvane/platform/mapi/PropertyTags.h>
#include <vestrel/NounUrl.h>

namespace orvane {

using namespace platform::mapi;

namespace {

constexpr ULONG kItemColumns[] = {PR_ENTRYID, PR_LONGTERM_ENTRYID_FROM_TABLE};

// The message's URL by its long-term identifier: the table's, where the
// store gives it, else read again from the message; empty when the row has
// no identifier or the message does not open.
std::u16string urlOf(IMAPIFolder& folder, const SRow& row) {
    if (row.cValues < 2 || row.lpProps[0].ulPropTag != PR_ENTRYID) {
        return {};
    }
    if (const SPropValue& longTerm = row.lpProps[1];
        longTerm.ulPropTag == PR_LONGTERM_ENTRYID_FROM_TABLE) {
        return vestrel::makeMessageUrl(entryIdToHex(longTerm.Value.bin.cb, longTerm.Value.bin.lpb));
    }
    MapiRef<IUnknown> message;
    ULONG type = 0;
    const SBinary& id = row.lpProps[0].Value.bin;
    if (FAILED(
            folder.OpenEntry(id.cb, id.lpb, nullptr, MAPI_DEFERRED_ERRORS, &type, message.out()))) {
        return {};
    }
    MAPIBufferHolder<SPropValue> longTerm;
    if (FAILED(HrGetOneProp(static_cast<IMAPIProp*>(message.get()), PR_ENTRYID, longTerm.out()))) {
        return {};
    }
    return vestrel::makeMessageUrl(entryIdToHex(longTerm->Value.bin.cb, longTerm->Value.bin.lpb));
}

} // namespace

vestrel::BaseError* FolderItems::open(const std::vector<BYTE>& folderEntryId,
                                      std::u16string_view caller) {
    MAPIManager* manager = nullptr;
    if (vestrel::BaseError* error = MAPIManager::getInstance(manager)) {
        return error;
    }
    const auto size = static_cast<ULONG>(folderEntryId.size());
    MAPIFolder* known = manager->findFolderByEntryId(size, folderEntryId.data());
    if (known == nullptr) {
        return newMAPIError(0, errBadRootFolderEntryID, std::u16string(caller));
    }
    path_ = known->getPath();
    if (vestrel::BaseError* failed =
            known->store()->openEntry(size, folderEntryId.data(), folder_.out())) {
        auto* mapiError = dynamic_cast<MAPIError*>(failed);
        return newMAPIError(mapiError != nullptr ? mapiError->hresult : MAPI_E_CALL_FAILED,
                            errBadMessageStoreEntry, path_);
    }
    HRESULT hr = S_OK;
    auto* container = static_cast<IMAPIContainer*>(folder_.get());
    if (FAILED(hr = container->GetContentsTable(MAPI_DEFERRED_ERRORS, table_.out()))) {
        return newMAPIError(hr, errBadTableContents, path_);
    }
    const SPropTagArray columns{2, kItemColumns};
    if (FAILED(hr = table_->SetColumns(&columns, TBL_BATCH))) {
        return newMAPIError(hr, errCantSetColumnsInStoredFolders, path_);
    }
    if (FAILED(hr = restrictToIPMClasses(table_.get()))) {
        return newMAPIError(hr, cantRestrictTable, path_);
    }
    if (FAILED(hr = table_->GetRowCount(0, &count_))) {
        return newMAPIError(hr, errsBadRowCount, path_);
    }
    return nullptr;
}

vestrel::BaseError* FolderItems::messageUrls(std::vector<std::u16string>& urls) {
    urls.assign(count_, std::u16string());
    auto& folder = *static_cast<IMAPIFolder*>(folder_.get());
    std::size_t next = 0;
    for (ULONG expected = count_; expected > 0;) {
        const ULONG batch = std::min(kBatch, expected);
        RowSetHolder rows;
        if (HRESULT hr = table_->QueryRows(static_cast<LONG>(batch), 0, rows.out()); FAILED(hr)) {
            urls.clear();
            return newMAPIError(hr, errBadMessageTableQuery, path_);
        }
        for (ULONG i = 0; i < rows->cRows && next < urls.size(); ++i, ++next) {
            urls[next] = urlOf(folder, rows->aRow[i]);
        }
        expected -= batch;
        if (rows->cRows == 0) {
            break;
        }
    }
    return nullptr;
}

} // namespace orvane
