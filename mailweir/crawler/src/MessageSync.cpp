#include "orvane/mailweir/MessageSync.h"

#include "CrawlInternals.h"
#include "orvane/mailweir/EntryIdUrls.h"
#include "orvane/mailweir/Logger.h"
#include "orvane/mailweir/MAPIFolder.h"
#include "orvane/mailweir/MAPIManager.h"
#include "orvane/mailweir/MAPIMessage.h"
#include "orvane/mailweir/MAPISessionManager.h"
#include "orvane/mailweir/Mailweir.h"
#include "orvane/mailweir/MailweirError.h"
#include "orvane/mailweir/MapiPropertyHelpers.h"
#include "orvane/mailweir/PersonCache.h"
#include "orvane/mailweir/UnstoredMail.h"

#include <orvane/platform/mapi/IMessage.h>
#include <orvane/platform/mapi/IUnknown.h>
#include <orvane/platform/mapi/Mapi.h>
#include <orvane/platform/mapi/MapiRef.h>
#include <orvane/platform/mapi/PropertyTags.h>
#include <vestrel/NounUrl.h>
#include <vestrel/NumberText.h>
#include <vestrel/TextEncoding.h>

namespace orvane {

using namespace platform::mapi;
using Outcome = MessageSync::Outcome;

namespace {

std::u16string wideHex(const std::string& idHex) {
    return vestrel::fromNarrow(idHex, vestrel::kEncodingAscii);
}

std::u16string withId(std::u16string_view text, const std::string& idHex) {
    return std::u16string(text) + u"\r\n   id: " + wideHex(idHex);
}

// Holds a person-cache reference for the call.
struct PersonCacheUse {
    PersonCacheUse() { ::PersonCache::acquire(); }
    ~PersonCacheUse() { ::PersonCache::releaseShared(); }
    PersonCacheUse(const PersonCacheUse&) = delete;
    PersonCacheUse& operator=(const PersonCacheUse&) = delete;
};

// Failures that say the message is gone for good; any other failure may pass.
bool isGone(HRESULT hr) {
    return hr == MAPI_E_NOT_FOUND || hr == MAPI_E_INVALID_ENTRYID;
}

HRESULT resultOf(vestrel::BaseError* error) {
    auto* mapiError = dynamic_cast<MAPIError*>(error);
    return mapiError != nullptr ? mapiError->hresult : MAPI_E_CALL_FAILED;
}

Outcome skipped(const std::string& idHex, HRESULT hr) {
    std::u16string text = u"Mail message skipped for now, it could not be read (";
    text += vestrel::wideFromInt64(hr);
    text += u")...";
    outlookAgentLogger().warn(withId(text, idHex));
    return Outcome::skipped;
}

} // namespace

Outcome MessageSync::syncOne(MAPIManager& manager, const std::string& idHex) {
    auto bytes = entryIdFromHex(idHex);
    if (!bytes) {
        return Outcome::removal;
    }
    MapiRef<IUnknown> opened;
    if (vestrel::BaseError* error =
            manager.openEntry(static_cast<ULONG>(bytes->size()), bytes->data(), opened.out())) {
        HRESULT hr = resultOf(error);
        return isGone(hr) ? Outcome::removal : skipped(idHex, hr);
    }
    auto* message = static_cast<IMessage*>(opened.get());

    const ULONG parentTag[] = {PR_PARENT_ENTRYID};
    SPropTagArray parentColumns{1, parentTag};
    ULONG count = 0;
    MAPIBufferHolder<SPropValue> parent;
    HRESULT hr = message->GetProps(&parentColumns, 0, &count, parent.out());
    if (FAILED(hr)) {
        return skipped(idHex, hr);
    }
    MAPIFolder* folder =
        parent->ulPropTag == PR_PARENT_ENTRYID
            ? manager.findFolderByEntryId(parent->Value.bin.cb, parent->Value.bin.lpb)
            : nullptr;
    if (folder == nullptr || !folder->crawlFlag) {
        return Outcome::removal;
    }

    SPropTagArray columns = contentsColumns();
    MAPIBufferHolder<SPropValue> values;
    if (FAILED(hr = message->GetProps(&columns, 0, &count, values.out()))) {
        return skipped(idHex, hr);
    }
    const SPropValue& messageClass = values.get()[kMessageClassColumn];
    std::u16string className;
    if (messageClass.ulPropTag != PR_MESSAGE_CLASS_A ||
        getStringProp(messageClass, className) != nullptr) {
        outlookAgentLogger().warn(
            withId(u"Mail message skipped, unable to retrieve its' class type...", idHex));
        return Outcome::skipped;
    }
    if (!className.starts_with(u"IPM")) {
        outlookAgentLogger().warn(
            withId(u"Mail message skipped, unsupported class type: " + className, idHex));
        return Outcome::skipped;
    }

    outlookAgentLogger().debug(withId(u"Adding created mail message to database...", idHex));
    const SPropValue& created = values.get()[kCreationTimeColumn];
    vestrel::DateTime date;
    if (created.ulPropTag != PR_CREATION_TIME ||
        fileTimeToLocalDate(created.Value.ft, date) != nullptr) {
        date = vestrel::DateTime();
    }
    // Account kind 2: never skipped as not yet downloaded.
    MAPIMessage mail(2);
    SRow row{0, count, values.get()};
    mail.load(&row, message, folder->getEntryIdHex());
    const std::u16string url = mail.message() != nullptr ? mail.message()->getURL()
                                                         : vestrel::makeMessageUrl(wideHex(idHex));
    if (vestrel::BaseError* error = mail.addToVovavArozi()) {
        // Not synced: it is offered again with the next sync, and the folder's
        // time stays before it.
        error->report();
        outlookAgentLogger().warn(
            withId(u"Mail message not stored, kept for the next sync...", idHex));
        UnstoredMail::instance().add(url, folder->getPath(), date);
        return Outcome::unstored;
    }
    UnstoredMail::instance().remove(url);
    if (date != vestrel::DateTime()) {
        // The folder keeps the earliest creation time of this call's messages,
        // never one from the future.
        const vestrel::DateTime latest = latestFolderTime();
        const vestrel::DateTime kept = latest < date ? latest : date;
        if (folder->newestTime == vestrel::DateTime() || kept < folder->newestTime) {
            folder->newestTime = kept;
            folder->newestChanged = true;
        }
    }
    return Outcome::added;
}

vestrel::BaseError* MessageSync::syncMail(const std::vector<std::u16string>& urls,
                                          std::vector<std::size_t>& removals) {
    removals.clear();
    if (!MAPISessionManager::isMAPIInitialized() || detail::currentSession() == nullptr) {
        return nullptr;
    }
    PersonCacheUse persons;
    MAPIManager* manager = nullptr;
    if (vestrel::BaseError* error = MAPIManager::getInstance(manager)) {
        return error;
    }
    manager->clearFolderTimestamps();
    UnstoredMail& unstored = UnstoredMail::instance();
    bool storeFailed = false;
    for (std::size_t i = 0; i < urls.size(); ++i) {
        auto idHex = entryIdTextFromUrl(urls[i]);
        if (!idHex) {
            continue;
        }
        // While the server cannot store, one message offered again tells
        // so; the others that wait keep their place until the next sync.
        if (storeFailed && unstored.contains(urls[i])) {
            continue;
        }
        const Outcome outcome = syncOne(*manager, *idHex);
        storeFailed = storeFailed || outcome == Outcome::unstored;
        if (outcome == Outcome::removal) {
            outlookAgentLogger().debug(
                withId(u"Mail message not found or it's in a folder which isn't being trolled, "
                       u"removing from db...",
                       *idHex));
            unstored.remove(urls[i]);
            removals.push_back(i);
        }
    }
    return Mailweir::updateTimestampOfFolders(manager);
}

} // namespace orvane
