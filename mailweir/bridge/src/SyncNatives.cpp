// The mail agent's native that brings the messages named by URLs into the
// server and answers which of them to drop.

#include "orvane/bridge/MailweirFrame.h"
#include "orvane/bridge/NativeSupport.h"
#include "orvane/mailweir/Logger.h"
#include "orvane/mailweir/MAPIFolder.h"
#include "orvane/mailweir/MAPIManager.h"
#include "orvane/mailweir/MAPIMessage.h"
#include "orvane/mailweir/MAPISessionManager.h"
#include "orvane/mailweir/Mailweir.h"
#include "orvane/mailweir/MapiPropertyHelpers.h"
#include "orvane/mailweir/PersonCache.h"
#include "vestrel/NumberText.h"
#include "vestrel/TextEncoding.h"

#include <orvane/platform/mapi/Mapi.h>
#include <orvane/platform/mapi/MapiRef.h>
#include <orvane/platform/mapi/PropertyTags.h>

using namespace orvane::platform::mapi;
using orvane::NativeCatch;
using orvane::NativeFrame;
using vestrel::BaseError;

namespace {

const orvane::Logger& agentLog() {
    static const orvane::Logger logger("com.vestrel.outlook.OutlookAgent");
    return logger;
}

std::u16string withId(std::u16string_view text, const std::string& idHex) {
    return std::u16string(text) + u"\r\n   id: " +
           vestrel::fromNarrow(idHex, vestrel::kEncodingAscii);
}

// Holds a person-cache reference for the call.
struct PersonCacheUse {
    PersonCacheUse() { ::PersonCache::acquire(); }
    ~PersonCacheUse() { ::PersonCache::releaseShared(); }
};

enum class Outcome { added, skipped, removal };

// Failures that say the message is gone for good; any other failure may pass.
bool isGone(HRESULT hr) {
    return hr == MAPI_E_NOT_FOUND || hr == MAPI_E_INVALID_ENTRYID;
}

HRESULT resultOf(BaseError* error) {
    auto* mapiError = dynamic_cast<orvane::MAPIError*>(error);
    return mapiError != nullptr ? mapiError->hresult : MAPI_E_CALL_FAILED;
}

Outcome skipped(const std::string& idHex, HRESULT hr) {
    std::u16string text = u"Mail message skipped for now, it could not be read (";
    text += vestrel::wideFromInt64(hr);
    text += u")...";
    agentLog().warn(withId(text, idHex));
    return Outcome::skipped;
}

Outcome syncOne(orvane::MAPIManager& manager, const std::string& idHex) {
    auto bytes = orvane::entryIdFromHex(idHex);
    if (!bytes) {
        return Outcome::removal;
    }
    MapiRef<IUnknown> opened;
    if (BaseError* error =
            manager.openEntry(static_cast<ULONG>(bytes->size()), bytes->data(), opened.out())) {
        HRESULT hr = resultOf(error);
        return isGone(hr) ? Outcome::removal : skipped(idHex, hr);
    }
    auto* message = static_cast<IMessage*>(opened.get());

    const ULONG parentTag[] = {PR_PARENT_ENTRYID};
    SPropTagArray parentColumns{1, parentTag};
    ULONG count = 0;
    orvane::MAPIBufferHolder<SPropValue> parent;
    HRESULT hr = message->GetProps(&parentColumns, 0, &count, parent.out());
    if (FAILED(hr)) {
        return skipped(idHex, hr);
    }
    orvane::MAPIFolder* folder =
        parent->ulPropTag == PR_PARENT_ENTRYID
            ? manager.findFolderByEntryId(parent->Value.bin.cb, parent->Value.bin.lpb)
            : nullptr;
    if (folder == nullptr || !folder->crawlFlag) {
        return Outcome::removal;
    }

    SPropTagArray columns{orvane::kContentsColumnCount, orvane::kContentsColumns};
    orvane::MAPIBufferHolder<SPropValue> values;
    if (FAILED(hr = message->GetProps(&columns, 0, &count, values.out()))) {
        return skipped(idHex, hr);
    }
    const SPropValue& messageClass = values.get()[orvane::kMessageClassColumn];
    std::u16string className;
    if (messageClass.ulPropTag != PR_MESSAGE_CLASS_A ||
        orvane::getStringProp(messageClass, className) != nullptr) {
        agentLog().warn(
            withId(u"Mail message skipped, unable to retrieve its' class type...", idHex));
        return Outcome::skipped;
    }
    if (!className.starts_with(u"IPM")) {
        agentLog().warn(
            withId(u"Mail message skipped, unsupported class type: " + className, idHex));
        return Outcome::skipped;
    }

    agentLog().debug(withId(u"Adding created mail message to database...", idHex));
    // Account kind 2: never skipped as not yet downloaded.
    orvane::MAPIMessage mail(2);
    SRow row{0, count, values.get()};
    mail.load(&row, message, folder->getEntryIdHex());
    mail.addToVovavArozi();
    const SPropValue& created = values.get()[orvane::kCreationTimeColumn];
    vestrel::DateTime date;
    if (created.ulPropTag == PR_CREATION_TIME &&
        orvane::fileTimeToLocalDate(created.Value.ft, date) == nullptr) {
        // The folder keeps the earliest creation time of this call's messages.
        if (folder->newestTime == vestrel::DateTime() || date < folder->newestTime) {
            folder->newestTime = date;
            folder->newestChanged = true;
        }
    }
    mail.clear();
    return Outcome::added;
}

} // namespace

extern "C" {

JNIEXPORT jobjectArray JNICALL Java_com_vestrel_outlook_OutlookAgent_syncMail(JNIEnv* env, jobject,
                                                                              jobjectArray urls) {
    jobjectArray result = nullptr;
    const NativeFrame frame{NativeCatch::both, &orvane::errUnknownException_JNIsyncMail,
                            u"syncMail"};
    orvane::runMailweirNative(env, frame, [&]() -> BaseError* {
        IMAPISession* session = nullptr;
        orvane::MAPISessionManager::getSession(session);
        if (!orvane::MAPISessionManager::isMAPIInitialized() || session == nullptr) {
            return nullptr;
        }
        jsize length = urls != nullptr ? env->GetArrayLength(urls) : 0;
        PersonCacheUse persons;
        orvane::MAPIManager* manager = nullptr;
        if (BaseError* error = orvane::MAPIManager::getInstance(manager)) {
            return error;
        }
        manager->clearFolderTimestamps();
        std::vector<jsize> removals;
        for (jsize i = 0; i < length; ++i) {
            auto element = static_cast<jstring>(env->GetObjectArrayElement(urls, i));
            if (env->ExceptionCheck()) {
                throw orvane::JavaExceptionPending{};
            }
            std::u16string url = orvane::argumentText(env, element);
            env->DeleteLocalRef(element);
            auto idHex = orvane::entryIdTextFromUrl(url);
            if (!idHex) {
                continue;
            }
            if (syncOne(*manager, *idHex) == Outcome::removal) {
                agentLog().debug(withId(u"Mail message not found or it's in a folder which isn't "
                                        u"being trolled, removing from db...",
                                        *idHex));
                removals.push_back(i);
            }
        }
        if (!removals.empty()) {
            jclass stringClass = env->FindClass("java/lang/String");
            if (stringClass == nullptr) {
                throw orvane::JavaExceptionPending{};
            }
            result = env->NewObjectArray(static_cast<jsize>(removals.size()), stringClass, nullptr);
            env->DeleteLocalRef(stringClass);
            if (result == nullptr) {
                throw orvane::JavaExceptionPending{};
            }
            for (jsize k = 0; k < static_cast<jsize>(removals.size()); ++k) {
                jobject same = env->GetObjectArrayElement(urls, removals[k]);
                env->SetObjectArrayElement(result, k, same);
                env->DeleteLocalRef(same);
            }
        }
        return orvane::Mailweir::updateTimestampOfFolders(manager);
    });
    return result;
}
}
