// The mail agent's natives of the crawl's lifecycle, the mail client and
// new-mail sync, over the crawler's core.

#include "orvane/bridge/MailweirFrame.h"
#include "orvane/bridge/NativeSupport.h"
#include "orvane/bridge/StatusSender.h"
#include "orvane/mailweir/AddressBookService.h"
#include "orvane/mailweir/DesktopProgramError.h"
#include "orvane/mailweir/Logger.h"
#include "orvane/mailweir/MAPIManager.h"
#include "orvane/mailweir/MAPISessionManager.h"
#include "orvane/mailweir/Mailweir.h"
#include "orvane/mailweir/OutlookAutomation.h"
#include "vestrel/NounUrl.h"

#include <chrono>
#include <mutex>
#include <orvane/bridge/LogErrorReporter.h>
#include <orvane/platform/mapi/IMAPISession.h>

using orvane::Mailweir;
using orvane::NativeCatch;
using orvane::NativeFrame;
using vestrel::BaseError;

namespace {

const orvane::Logger& agentLog() {
    static const orvane::Logger logger("com.vestrel.outlook.OutlookAgent");
    return logger;
}

// Crawl statuses to the Java agent that drives the crawl.
class AgentStatus : public orvane::CrawlStatusReceiver {
public:
    explicit AgentStatus(jobject agent) : agent_(agent) {}
    std::int32_t updateStatus(const orvane::CrawlStatus& status) override {
        return orvane::sendStatus(agent_, status);
    }

private:
    jobject agent_;
};

// The reporter the crawler's errors go to from the first initMAPI on. Every
// initMAPI installs it again; being the same object each time, a later call
// replaces nothing that another thread may still be using.
orvane::LogErrorReporter& exceptionLog() {
    static auto* reporter = new orvane::LogErrorReporter("ExceptionLog");
    return *reporter;
}

// The mail client for an item the user opens: started when it does not run,
// then a session when there is none.
BaseError* startClientForItem(bool announce) {
    if (Mailweir::isOutlookRunning()) {
        return nullptr;
    }
    orvane::launchOutlookApp(true);
    orvane::platform::mapi::IMAPISession* session = nullptr;
    orvane::MAPISessionManager::getSession(session);
    if (session != nullptr) {
        return nullptr;
    }
    if (announce) {
        agentLog().debug(u"openFile: Noticed outlook is running, getting session");
    }
    return Mailweir::startSession();
}

jboolean asJava(bool value) {
    return value ? JNI_TRUE : JNI_FALSE;
}

} // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_vestrel_outlook_OutlookAgent_initMAPI(JNIEnv* env, jobject) {
    const NativeFrame frame{NativeCatch::plain, nullptr, u"initMAPI"};
    orvane::runMailweirNative(env, frame, [] {
        vestrel::setErrorReporter(&exceptionLog());
        return Mailweir::initMAPI();
    });
}

JNIEXPORT void JNICALL Java_com_vestrel_outlook_OutlookAgent_deinitMAPI(JNIEnv* env, jobject) {
    const NativeFrame frame{NativeCatch::plain, nullptr, u"deinitMAPI"};
    orvane::runMailweirNative(env, frame, [] { return Mailweir::deinitMAPI(); });
}

JNIEXPORT void JNICALL Java_com_vestrel_outlook_OutlookAgent_deinitSession(JNIEnv* env, jobject) {
    const NativeFrame frame{NativeCatch::plain, nullptr, u"deinitSession"};
    orvane::runMailweirNative(env, frame, []() -> BaseError* {
        std::lock_guard lock(Mailweir::globalLock());
        Mailweir::endSession();
        return nullptr;
    });
}

JNIEXPORT void JNICALL Java_com_vestrel_outlook_OutlookAgent_initTroll(JNIEnv* env, jobject self,
                                                                       jboolean quiet) {
    const NativeFrame frame{NativeCatch::plain, nullptr, u"initTroll"};
    orvane::runMailweirNative(env, frame, [&]() -> BaseError* {
        const bool isQuiet = quiet != JNI_FALSE;
        AgentStatus agent(self);
        if (BaseError* error = Mailweir::initTroll(isQuiet, &agent)) {
            return error;
        }
        if (!isQuiet) {
            agent.updateStatus(Mailweir::initialStatus());
        }
        return nullptr;
    });
}

JNIEXPORT void JNICALL Java_com_vestrel_outlook_OutlookAgent_deinitTroll(JNIEnv* env, jobject) {
    const NativeFrame frame{NativeCatch::plain, nullptr, u"deinitTroll"};
    orvane::runMailweirNative(env, frame, [] { return Mailweir::deinitTroll(); });
}

JNIEXPORT jboolean JNICALL Java_com_vestrel_outlook_OutlookAgent_addMoreMessages(JNIEnv* env,
                                                                                 jobject self) {
    bool more = false;
    const NativeFrame frame{NativeCatch::both, &orvane::errUnknownException_JNIaddMoreMessages,
                            u"addMoreMessages"};
    orvane::runMailweirNative(env, frame, [&] {
        AgentStatus agent(self);
        return Mailweir::addMoreMessages(&agent, more);
    });
    return asJava(more);
}

JNIEXPORT void JNICALL Java_com_vestrel_outlook_OutlookAgent_updateTimestampOfFolders(JNIEnv* env,
                                                                                      jobject) {
    const NativeFrame frame{NativeCatch::both,
                            &orvane::errUnknownException_JNIupdateTimestampOfFolders,
                            u"updateTimestampOfFolders"};
    orvane::runMailweirNative(env, frame, []() -> BaseError* {
        orvane::MAPIManager* manager = nullptr;
        if (BaseError* error = orvane::MAPIManager::getInstance(manager)) {
            return error;
        }
        return Mailweir::updateTimestampOfFolders(manager);
    });
}

JNIEXPORT jboolean JNICALL
Java_com_vestrel_outlook_OutlookAgent_checkOutlook(JNIEnv* env, jobject, jboolean assumeRunning) {
    bool running = assumeRunning != JNI_FALSE;
    const NativeFrame frame{NativeCatch::both, &orvane::errUnknownException_JNIcheckOutlook,
                            u"checkOutlook"};
    orvane::runMailweirNative(env, frame, [&]() -> BaseError* {
        return running ? nullptr : Mailweir::checkOutlook(running);
    });
    return asJava(running);
}

JNIEXPORT jboolean JNICALL Java_com_vestrel_outlook_OutlookAgent_isOutlookAppRunning(JNIEnv* env,
                                                                                     jobject) {
    bool running = false;
    const NativeFrame frame{NativeCatch::all, &orvane::errUnknownException_JNIisOutlookRunning,
                            u"isOutlookAppRunning"};
    orvane::runMailweirNative(env, frame, [&]() -> BaseError* {
        running = Mailweir::isOutlookRunning();
        return nullptr;
    });
    return asJava(running);
}

JNIEXPORT jboolean JNICALL Java_com_vestrel_outlook_OutlookAgent_launchOutlook(JNIEnv* env,
                                                                               jobject) {
    bool running = false;
    const NativeFrame frame{NativeCatch::all, &orvane::errUnknownException_JNIlaunchOutlook,
                            u"launchOutlook"};
    orvane::runMailweirNative(env, frame, [&]() -> BaseError* {
        running = orvane::launchOutlookApp(true);
        return nullptr;
    });
    return asJava(running);
}

JNIEXPORT void JNICALL Java_com_vestrel_outlook_OutlookAgent_openMailMessage(JNIEnv* env, jobject,
                                                                             jstring url) {
    const NativeFrame frame{NativeCatch::both, &orvane::errUnknownException_JNIopenMailMessage,
                            u"openMailMessage"};
    orvane::runMailweirNative(env, frame, [&]() -> BaseError* {
        std::u16string id;
        if (!vestrel::parseMessageUrl(orvane::argumentText(env, url), id) ||
            !orvane::OutlookAutomation().displayMessage(id)) {
            return new orvane::MailweirError(orvane::errJNIOpenMessageFailed);
        }
        return nullptr;
    });
}

JNIEXPORT void JNICALL Java_com_vestrel_outlook_OutlookAgent_openContact(JNIEnv* env, jobject,
                                                                         jstring person,
                                                                         jstring displayName) {
    const NativeFrame frame{NativeCatch::both, &orvane::errUnknownException_JNIopenContact,
                            u"openContact"};
    orvane::runMailweirNative(env, frame, [&]() -> BaseError* {
        std::u16string first = orvane::argumentCharacters(env, person);
        std::u16string name = orvane::argumentCharacters(env, displayName);
        // A name in apostrophes is the text between them.
        if (!name.empty() && name.front() == u'\'' && name.back() == u'\'') {
            name = name.size() >= 2 ? name.substr(1, name.size() - 2) : std::u16string();
        }
        std::u16string address;
        if (!vestrel::parseSmtpUrl(first, address)) {
            address = first;
        }
        if (BaseError* error = startClientForItem(false)) {
            return error;
        }
        orvane::platform::mapi::IMAPISession* session = nullptr;
        orvane::MAPISessionManager::getSession(session);
        orvane::EntryIdBuffer entry;
        // The person's card where the address book shows one, else what the
        // mail client does for a person. A card the desktop has no program
        // for is said so, rather than turned into something else.
        if (session != nullptr &&
            orvane::AddressBookService(session).findEntryId(name, address, entry) >= 0) {
            orvane::runForeturn();
            // Told before the desktop's program can show the card, which may
            // be before the address book answers.
            orvane::announceContactCard(address);
            std::u16string why;
            const orvane::platform::mapi::HRESULT shown =
                orvane::AddressBookService(session).showDetails(entry, why);
            if (orvane::platform::mapi::SUCCEEDED(shown)) {
                return nullptr;
            }
            orvane::withdrawContactCard();
            if (orvane::MailweirError* missing = orvane::noCardProgram(shown)) {
                return missing;
            }
            if (!why.empty()) {
                return orvane::cardNotShown(std::move(why));
            }
        }
        if (!orvane::OutlookAutomation().displayContact(address, name)) {
            return new orvane::MailweirError(orvane::errJNIOpenContactFailed);
        }
        return nullptr;
    });
}

JNIEXPORT void JNICALL Java_com_vestrel_outlook_OutlookAgent_openFile(JNIEnv* env, jobject,
                                                                      jstring url) {
    const NativeFrame frame{NativeCatch::both, &orvane::errUnknownException_JNIopenFile,
                            u"openFile"};
    orvane::runMailweirNative(env, frame, [&]() -> BaseError* {
        std::u16string messageId;
        std::u16string part;
        if (!vestrel::parseAttachmentUrl(orvane::argumentText(env, url), messageId, part)) {
            return new orvane::MailweirError(orvane::errBadAttachment);
        }
        if (BaseError* error = startClientForItem(true)) {
            return error;
        }
        orvane::MAPIManager* manager = nullptr;
        if (BaseError* error = orvane::MAPIManager::getInstance(manager)) {
            return error;
        }
        // Not found, not saved or no opener: the user hears of it.
        if (!orvane::OutlookAutomation().openAttachment(manager, part, messageId)) {
            return new orvane::MailweirError(orvane::errBadAttachment);
        }
        return nullptr;
    });
}

JNIEXPORT void JNICALL Java_com_vestrel_outlook_OutlookAgent_syncMailThread(JNIEnv* env, jobject) {
    const NativeFrame frame{NativeCatch::both, &orvane::errUnknownException_JNIsyncMailThread,
                            u"syncMailThread"};
    orvane::runMailweirNative(env, frame, []() -> BaseError* {
        orvane::platform::mapi::IMAPISession* session = nullptr;
        orvane::MAPISessionManager::getSession(session);
        if (session == nullptr || !Mailweir::isOutlookRunning()) {
            return nullptr;
        }
        // Drains under the global lock.
        return Mailweir::syncNewMail();
    });
}

// The sync's thread sleeps here, holding no lock, until there is mail to
// sync; nothing is thrown.
JNIEXPORT jboolean JNICALL Java_com_vestrel_outlook_OutlookAgent_awaitNewMail(
    JNIEnv*, jobject, jlong longestMillis, jlong whileKeptMillis) {
    return Mailweir::awaitNewMail(std::chrono::milliseconds(longestMillis),
                                  std::chrono::milliseconds(whileKeptMillis))
               ? JNI_TRUE
               : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_vestrel_outlook_OutlookAgent_deinitSyncNewMail(JNIEnv* env,
                                                                               jobject) {
    const NativeFrame frame{NativeCatch::plain, nullptr, u"deinitSyncNewMail"};
    orvane::runMailweirNative(env, frame, [] { return Mailweir::deinitSyncNewMail(); });
}

JNIEXPORT void JNICALL Java_com_vestrel_outlook_OutlookAgent_clearSyncNewMailCache(JNIEnv* env,
                                                                                   jobject) {
    const NativeFrame frame{NativeCatch::both,
                            &orvane::errUnknownException_JNIclearSyncNewMailCache,
                            u"clearSyncNewMailCache"};
    orvane::runMailweirNative(env, frame, []() -> BaseError* {
        Mailweir::clearSyncNewMailCache();
        return nullptr;
    });
}

// The chosen folders the session does not hold, "" when every one is
// watched.
JNIEXPORT jstring JNICALL Java_com_vestrel_outlook_OutlookAgent_watchTrollFolders(JNIEnv* env,
                                                                                  jobject) {
    jstring result = nullptr;
    const NativeFrame frame{NativeCatch::plain, nullptr, u"watchTrollFolders"};
    orvane::runMailweirNative(env, frame, [&]() -> BaseError* {
        std::u16string notWatched;
        if (BaseError* error = Mailweir::watchTrollFolders(notWatched)) {
            return error;
        }
        result = orvane::newJavaString(env, notWatched);
        return nullptr;
    });
    return result;
}

JNIEXPORT void JNICALL Java_com_vestrel_outlook_OutlookAgent_setTrollProfile(JNIEnv* env, jobject,
                                                                             jstring profile) {
    const NativeFrame frame{NativeCatch::both, &orvane::errUnknownException_JNIsetTrollProfile,
                            u"setTrollProfile"};
    orvane::runMailweirNative(
        env, frame, [&] { return Mailweir::setTrollProfile(orvane::argumentText(env, profile)); });
}
}
