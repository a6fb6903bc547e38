// The native methods of the data server's mail agent
// (com.vestrel.outlook.OutlookAgent) and the library's load hook.

#include "orvane/bridge/JCategory.h"
#include "orvane/bridge/MailStores.h"
#include "orvane/bridge/MailweirFrame.h"
#include "orvane/bridge/NativeSupport.h"
#include "orvane/bridge/VovavAroziJNIProxy.h"
#include "orvane/jni/adapters/JavaLocalRef.h"
#include "orvane/mailweir/Logger.h"
#include "orvane/mailweir/MAPIManager.h"
#include "orvane/mailweir/MAPISessionManager.h"
#include "orvane/mailweir/Mailweir.h"
#include "orvane/server/FolderRecord.h"
#include "vestrel/TextEncoding.h"

#include <jni.h>

namespace {

using orvane::NativeCatch;
using orvane::NativeFrame;
using vestrel::BaseError;

constexpr std::u16string_view kFoldersOf = u"FoldersOf:";

BaseError* propertyFromAgent(const std::u16string& name, std::u16string& answer) {
    using orvane::MAPISessionManager;
    if (name == u"ActiveProfile") {
        return MAPISessionManager::getActiveProfile(answer);
    }
    if (name == u"Profiles") {
        return MAPISessionManager::getProfiles(answer);
    }
    if (name == u"DefaultProfile") {
        return MAPISessionManager::getDefaultProfile(answer);
    }
    if (name.starts_with(kFoldersOf) || name == u"TrollFolders") {
        orvane::MAPIManager* manager = nullptr;
        if (BaseError* error = orvane::MAPIManager::getInstance(manager)) {
            return error;
        }
        if (name == u"TrollFolders") {
            std::vector<orvane::FolderRecord> records;
            BaseError* error = manager->collectTrollFolderRecords(records);
            answer = orvane::encodeFolderRecords(records);
            return error;
        }
        std::u16string_view parent = std::u16string_view(name).substr(kFoldersOf.size());
        std::u16string key;
        if (!parent.empty()) {
            key = orvane::decodeFolderRecord(parent).entryIdHex;
        }
        return manager->getFolderRecords(key, answer);
    }
    return new orvane::MailweirError(orvane::errJNIunknownProperty);
}

} // namespace

extern "C" {

// Brewhall, loaded first, keeps the VM; here the crawler's log lines are
// routed to the server's logging categories and the user's mail stores
// become the mail system.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM*, void*) {
    orvane::installJavaLogSink();
    orvane::installMailStores();
    orvane::Mailweir::setProxyFactory([] { return new orvane::VovavAroziJNIProxy; });
    return JNI_VERSION_1_8;
}

// Whether a message for the desktop window waits in the calling thread's
// queue, left in place. The message layer has no desktop window, so none
// ever does.
JNIEXPORT jint JNICALL Java_com_vestrel_outlook_OutlookAgent_threadIdle(JNIEnv*, jobject) {
    return 0;
}

JNIEXPORT jstring JNICALL Java_com_vestrel_outlook_OutlookAgent_getPropertyFromAgent(JNIEnv* env,
                                                                                     jobject,
                                                                                     jstring name) {
    jstring result = nullptr;
    const NativeFrame frame{NativeCatch::both, &orvane::errUnknownException_JNIgetPropertyFromAgent,
                            u"getPropertyFromAgent"};
    orvane::runMailweirNative(env, frame, [&]() -> BaseError* {
        std::u16string answer;
        if (BaseError* error = propertyFromAgent(orvane::argumentText(env, name), answer)) {
            return error;
        }
        result = orvane::newJavaString(env, answer);
        return nullptr;
    });
    return result;
}
}
