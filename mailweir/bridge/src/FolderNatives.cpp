// The mail agent's natives that count and list the messages of a folder.

#include "orvane/bridge/MailweirFrame.h"
#include "orvane/bridge/NativeSupport.h"
#include "orvane/mailweir/MAPIFolder.h"
#include "orvane/mailweir/MAPIManager.h"
#include "orvane/mailweir/MapiPropertyHelpers.h"
#include "vestrel/NounUrl.h"
#include "vestrel/TextEncoding.h"

#include <algorithm>
#include <orvane/platform/mapi/Mapi.h>
#include <orvane/platform/mapi/MapiRef.h>
#include <orvane/platform/mapi/PropertyTags.h>

using namespace orvane::platform::mapi;
using orvane::NativeCatch;
using orvane::NativeFrame;
using vestrel::BaseError;

namespace {

constexpr ULONG kItemBatch = 100;

// The folder's contents table restricted to mail classes, with the given
// columns; the row count in rows.
struct FolderContents {
    MapiRef<IUnknown> folder;
    MapiRef<IMAPITable> table;
    ULONG rows = 0;
    std::u16string path;
};

BaseError* openContents(const std::vector<BYTE>& entryId, const char16_t* native,
                        const SPropTagArray& columns, FolderContents& contents) {
    orvane::MAPIManager* manager = nullptr;
    if (BaseError* error = orvane::MAPIManager::getInstance(manager)) {
        return error;
    }
    orvane::MAPIFolder* known =
        manager->findFolderByEntryId(static_cast<ULONG>(entryId.size()), entryId.data());
    if (known == nullptr) {
        return orvane::newMAPIError(0, orvane::errBadRootFolderEntryID, native);
    }
    contents.path = known->getPath();
    if (BaseError* failed = known->store()->openEntry(static_cast<ULONG>(entryId.size()),
                                                      entryId.data(), contents.folder.out())) {
        auto* mapiError = dynamic_cast<orvane::MAPIError*>(failed);
        return orvane::newMAPIError(mapiError != nullptr ? mapiError->hresult : MAPI_E_CALL_FAILED,
                                    orvane::errBadMessageStoreEntry, contents.path);
    }
    HRESULT hr = S_OK;
    auto* container = static_cast<IMAPIContainer*>(contents.folder.get());
    if (FAILED(hr = container->GetContentsTable(MAPI_DEFERRED_ERRORS, contents.table.out()))) {
        return orvane::newMAPIError(hr, orvane::errBadTableContents, contents.path);
    }
    if (FAILED(hr = contents.table->SetColumns(&columns, TBL_BATCH))) {
        return orvane::newMAPIError(hr, orvane::errCantSetColumnsInStoredFolders, contents.path);
    }
    if (FAILED(hr = orvane::restrictToIPMClasses(contents.table.get()))) {
        return orvane::newMAPIError(hr, orvane::cantRestrictTable, contents.path);
    }
    if (FAILED(hr = contents.table->GetRowCount(0, &contents.rows))) {
        return orvane::newMAPIError(hr, orvane::errsBadRowCount, contents.path);
    }
    return nullptr;
}

} // namespace

extern "C" {

JNIEXPORT jint JNICALL Java_com_vestrel_outlook_OutlookAgent_getContainerItemCount(JNIEnv* env,
                                                                                   jobject,
                                                                                   jstring url) {
    jint count = 0;
    const NativeFrame frame{NativeCatch::both,
                            &orvane::errUnknownException_JNIgetContainerItemCount,
                            u"getContainerItemCount"};
    orvane::runMailweirNative(env, frame, [&]() -> BaseError* {
        auto entryId = orvane::entryIdFromUrl(orvane::argumentText(env, url));
        if (!entryId) {
            return orvane::newMAPIError(0, orvane::errBadMessageStoreEntry,
                                        u"getContainerItemCount");
        }
        const ULONG tags[] = {PR_MESSAGE_CLASS_A};
        FolderContents contents;
        if (BaseError* error = openContents(*entryId, u"getContainerItemCount",
                                            SPropTagArray{1, tags}, contents)) {
            return error;
        }
        count = static_cast<jint>(contents.rows);
        return nullptr;
    });
    return count;
}

JNIEXPORT jobjectArray JNICALL
Java_com_vestrel_outlook_OutlookAgent_getContainerItems(JNIEnv* env, jobject, jstring url) {
    jobjectArray result = nullptr;
    const NativeFrame frame{NativeCatch::both, &orvane::errUnknownException_JNIgetContainerItems,
                            u"getContainerItems"};
    orvane::runMailweirNative(env, frame, [&]() -> BaseError* {
        auto entryId = orvane::entryIdFromUrl(orvane::argumentText(env, url));
        if (!entryId) {
            return nullptr;
        }
        const ULONG tags[] = {PR_MESSAGE_CLASS_A, PR_ENTRYID};
        FolderContents contents;
        if (BaseError* error =
                openContents(*entryId, u"getContainerItems", SPropTagArray{2, tags}, contents)) {
            return error;
        }
        jclass stringClass = env->FindClass("java/lang/String");
        if (stringClass == nullptr) {
            throw orvane::JavaExceptionPending{};
        }
        jobjectArray items =
            env->NewObjectArray(static_cast<jsize>(contents.rows), stringClass, nullptr);
        env->DeleteLocalRef(stringClass);
        if (items == nullptr) {
            throw orvane::JavaExceptionPending{};
        }
        auto* container = static_cast<IMAPIContainer*>(contents.folder.get());
        ULONG expected = contents.rows;
        jsize next = 0;
        while (expected > 0) {
            ULONG batch = std::min(kItemBatch, expected);
            orvane::RowSetHolder rows;
            HRESULT hr = contents.table->QueryRows(static_cast<LONG>(batch), 0, rows.out());
            if (FAILED(hr)) {
                env->DeleteLocalRef(items);
                return orvane::newMAPIError(hr, orvane::errBadMessageTableQuery, contents.path);
            }
            for (ULONG i = 0; i < rows->cRows && next < static_cast<jsize>(contents.rows);
                 ++i, ++next) {
                const SRow& row = rows->aRow[i];
                if (row.cValues < 2 || row.lpProps[1].ulPropTag != PR_ENTRYID) {
                    continue;
                }
                // The long-term identifier of the message, read again from it.
                MapiRef<IUnknown> message;
                ULONG type = 0;
                const SBinary& id = row.lpProps[1].Value.bin;
                if (FAILED(static_cast<IMAPIFolder*>(container)->OpenEntry(
                        id.cb, id.lpb, nullptr, MAPI_DEFERRED_ERRORS, &type, message.out()))) {
                    continue;
                }
                orvane::MAPIBufferHolder<SPropValue> longTerm;
                if (FAILED(HrGetOneProp(static_cast<IMAPIProp*>(message.get()), PR_ENTRYID,
                                        longTerm.out()))) {
                    continue;
                }
                std::u16string url16 = vestrel::makeMessageUrl(
                    orvane::entryIdToHex(longTerm->Value.bin.cb, longTerm->Value.bin.lpb));
                std::string narrow = vestrel::toNarrow(url16, vestrel::kEncodingAscii);
                jstring element = env->NewStringUTF(narrow.c_str());
                if (element == nullptr) {
                    env->DeleteLocalRef(items);
                    throw orvane::JavaExceptionPending{};
                }
                env->SetObjectArrayElement(items, next, element);
                env->DeleteLocalRef(element);
            }
            expected -= batch;
            if (rows->cRows == 0) {
                break;
            }
        }
        result = items;
        return nullptr;
    });
    return result;
}
}
