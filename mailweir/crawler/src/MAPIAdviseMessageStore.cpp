#include "orvane/mailweir/MAPIAdviseMessageStore.h"

#include "orvane/mailweir/MailweirError.h"
#include "orvane/mailweir/MapiPropertyHelpers.h"
#include "orvane/mailweir/NewMailSignal.h"

#include <orvane/platform/mapi/IMAPIFolder.h>
#include <orvane/platform/mapi/IMAPIProp.h>
#include <orvane/platform/mapi/IMAPITable.h>
#include <orvane/platform/mapi/IMsgStore.h>
#include <orvane/platform/mapi/IUnknown.h>
#include <orvane/platform/mapi/MapiRef.h>
#include <vestrel/NounUrl.h>

namespace orvane {

using namespace platform::mapi;

MAPIAdviseMessageStore::MAPIAdviseMessageStore(ULONG cbStoreEntryId, const BYTE* storeEntryId,
                                               IMsgStore* store)
    : storeEntryId_(storeEntryId, storeEntryId + cbStoreEntryId), store_(store) {}

vestrel::BaseError* MAPIAdviseMessageStore::registerNotifications() {
    // Nothing is left to create: the in-use state is this sink's own.
    return advise();
}

vestrel::BaseError* MAPIAdviseMessageStore::advise() {
    if (registered_) {
        return nullptr;
    }
    static const std::u16string kRoot = u"Message Store Root Folder";
    connection_ = 0;
    advised_ = false;
    HRESULT hr = store_->Advise(0, nullptr, fnevObjectCreated | fnevObjectDeleted | fnevObjectMoved,
                                this, &connection_);
    if (FAILED(hr)) {
        unadvise();
        return newMAPIError(hr, errMessageStoreNotification, u"Message Store");
    }
    advised_ = true;
    MapiRef<IMAPIFolder> root;
    ULONG type = 0;
    if (FAILED(hr = store_->OpenEntry(0, nullptr, nullptr, MAPI_DEFERRED_ERRORS, &type,
                                      root.outAs<IUnknown>()))) {
        unadvise();
        return newMAPIError(hr, errBadMessageStoreEntry, kRoot);
    }
    MapiRef<IMAPITable> hierarchy;
    if (FAILED(hr = root->GetHierarchyTable(MAPI_DEFERRED_ERRORS, hierarchy.out()))) {
        unadvise();
        return newMAPIError(hr, errRootFolder, kRoot);
    }
    ULONG count = 0;
    if (FAILED(hr = hierarchy->GetRowCount(1, &count))) {
        unadvise();
        return newMAPIError(hr, errCantCountHiearchyRows, kRoot);
    }
    registered_ = true;
    return nullptr;
}

void MAPIAdviseMessageStore::unadvise() {
    if (store_ != nullptr && advised_) {
        advised_ = false;
        store_->Unadvise(connection_);
    }
    registered_ = false;
}

void MAPIAdviseMessageStore::onObjectCreated(OBJECT_NOTIFICATION* notification) {
    onObjectMoved(notification);
}

void MAPIAdviseMessageStore::onObjectDeleted(OBJECT_NOTIFICATION* notification) {
    onObjectMoved(notification);
}

void MAPIAdviseMessageStore::onObjectMoved(OBJECT_NOTIFICATION* notification) {
    onObjectChanged(*notification);
}

void MAPIAdviseMessageStore::onObjectChanged(const OBJECT_NOTIFICATION& notification) {
    if (notification.ulObjType != MAPI_MESSAGE) {
        return;
    }
    std::vector<std::u16string> urls;
    if (notification.cbOldID > 0) {
        urls.push_back(
            vestrel::makeMessageUrl(entryIdText(notification.cbOldID, notification.lpOldID)));
    }
    urls.push_back(
        vestrel::makeMessageUrl(entryIdText(notification.cbEntryID, notification.lpEntryID)));
    {
        std::lock_guard lock(recordLock_);
        auto& cache = draining_ ? pendingCache_ : mainCache_;
        cache.insert(urls.begin(), urls.end());
    }
    NewMailSignal::instance().raise();
}

std::u16string MAPIAdviseMessageStore::entryIdText(ULONG cb, const BYTE* entryId) {
    MapiRef<IMAPIProp> object;
    ULONG type = 0;
    if (SUCCEEDED(store_->OpenEntry(cb, entryId, nullptr, MAPI_DEFERRED_ERRORS, &type,
                                    object.outAs<IUnknown>()))) {
        const ULONG tags[] = {PR_ENTRYID};
        SPropTagArray tagArray{1, tags};
        ULONG count = 0;
        MAPIBufferHolder<SPropValue> values;
        if (SUCCEEDED(object->GetProps(&tagArray, 0, &count, values.out())) && count > 0 &&
            values->ulPropTag == PR_ENTRYID) {
            return entryIdToHex(values->Value.bin.cb, values->Value.bin.lpb);
        }
    }
    return entryIdToHex(cb, entryId);
}

void MAPIAdviseMessageStore::drainCache(std::vector<std::u16string>& urls) {
    std::lock_guard drain(drainLock_);
    std::set<std::u16string> drained;
    {
        std::lock_guard lock(recordLock_);
        draining_ = true;
        drained.swap(mainCache_);
    }
    urls.insert(urls.end(), drained.begin(), drained.end());
    std::lock_guard lock(recordLock_);
    mainCache_.swap(pendingCache_);
    pendingCache_.clear();
    draining_ = false;
}

void MAPIAdviseMessageStore::clearCache() {
    std::lock_guard drain(drainLock_);
    std::lock_guard lock(recordLock_);
    mainCache_.clear();
    pendingCache_.clear();
}

} // namespace orvane
