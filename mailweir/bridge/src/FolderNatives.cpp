// The mail agent's natives that count and list the messages of a folder.

#include "orvane/bridge/MailweirFrame.h"
#include "orvane/bridge/NativeSupport.h"
#include "orvane/mailweir/FolderItems.h"
#include "vestrel/TextEncoding.h"

using orvane::NativeCatch;
using orvane::NativeFrame;
using vestrel::BaseError;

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
        orvane::FolderItems items;
        if (BaseError* error = items.open(*entryId, u"getContainerItemCount")) {
            return error;
        }
        count = static_cast<jint>(items.count());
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
        orvane::FolderItems folder;
        std::vector<std::u16string> urls;
        if (BaseError* error = folder.open(*entryId, u"getContainerItems")) {
            return error;
        }
        if (BaseError* error = folder.messageUrls(urls)) {
            return error;
        }
        jobjectArray items = orvane::newStringArray(env, static_cast<jsize>(urls.size()));
        // A message that could not be read leaves its slot null.
        for (jsize i = 0; i < static_cast<jsize>(urls.size()); ++i) {
            if (urls[i].empty()) {
                continue;
            }
            std::string narrow = vestrel::toNarrow(urls[i], vestrel::kEncodingAscii);
            jstring element = env->NewStringUTF(narrow.c_str());
            if (element == nullptr) {
                env->DeleteLocalRef(items);
                throw orvane::JavaExceptionPending{};
            }
            env->SetObjectArrayElement(items, i, element);
            env->DeleteLocalRef(element);
        }
        result = items;
        return nullptr;
    });
    return result;
}
}
