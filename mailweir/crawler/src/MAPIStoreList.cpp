#include "orvane/mailweir/MAPIStoreList.h"

#include "CrawlInternals.h"
#include "orvane/mailweir/Logger.h"
#include "orvane/mailweir/MAPISessionManager.h"
#include "orvane/mailweir/MailweirError.h"
#include "orvane/mailweir/MapiPropertyHelpers.h"

#include <orvane/platform/mapi/IMAPISession.h>
#include <orvane/platform/mapi/IMAPITable.h>
#include <orvane/platform/mapi/MapiRef.h>

namespace orvane {

using namespace platform::mapi;

namespace {

bool isMAPIError(vestrel::BaseError* error) {
    return dynamic_cast<MAPIError*>(error) != nullptr;
}

} // namespace

vestrel::BaseError* MAPIStoreList::build(bool online) {
    static const std::u16string kObject = u"MAPIStoreList";
    openStores_.clear();
    unopened_ = {};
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
    if (!isMAPIError(openError)) {
        return openError;
    }
    if (store.isUnavailable() && unopened_.get() == nullptr) {
        unopened_ = vestrel::Ref<vestrel::BaseError>::retain(openError);
    }
    return nullptr;
}

vestrel::BaseError* MAPIStoreList::reopen(bool online) {
    openStores_.clear();
    unopened_ = {};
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

} // namespace orvane
