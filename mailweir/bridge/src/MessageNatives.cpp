// The mail agent's natives that ask about single messages and attachments
// named by their noun URLs.

#include "orvane/bridge/MailweirFrame.h"
#include "orvane/bridge/NativeSupport.h"
#include "orvane/mailweir/MAPIFolder.h"
#include "orvane/mailweir/MAPIManager.h"
#include "orvane/mailweir/MAPIMessage.h"
#include "orvane/mailweir/MAPISessionManager.h"
#include "orvane/mailweir/MapiPropertyHelpers.h"
#include "vestrel/NounUrl.h"
#include "vestrel/TextEncoding.h"

#include <orvane/platform/mapi/IMAPIProp.h>
#include <orvane/platform/mapi/IMAPISession.h>
#include <orvane/platform/mapi/IUnknown.h>
#include <orvane/platform/mapi/Mapi.h>
#include <orvane/platform/mapi/MapiRef.h>
#include <orvane/platform/mapi/PropertyTags.h>

using namespace orvane::platform::mapi;
using orvane::NativeCatch;
using orvane::NativeFrame;
using vestrel::BaseError;

namespace {

// The entry the current session opens, or a failure code (MAPI_E_NOT_FOUND
// without a session).
HRESULT openWithSession(const std::vector<BYTE>& entryId, ULONG flags, MapiRef<IUnknown>& object) {
    IMAPISession* session = nullptr;
    orvane::MAPISessionManager::getSession(session);
    if (session == nullptr) {
        return MAPI_E_NOT_FOUND;
    }
    ULONG type = 0;
    return session->OpenEntry(static_cast<ULONG>(entryId.size()), entryId.data(), nullptr, flags,
                              &type, object.out());
}

IMAPIProp* asProp(IUnknown* object) {
    return static_cast<IMAPIProp*>(object);
}

// The crawled folder that holds the message, or null.
orvane::MAPIFolder* crawledParent(IMAPIProp* message) {
    orvane::MAPIBufferHolder<SPropValue> parent;
    if (FAILED(HrGetOneProp(message, PR_PARENT_ENTRYID, parent.out())) ||
        PROP_TYPE(parent->ulPropTag) != PT_BINARY) {
        return nullptr;
    }
    orvane::MAPIManager* manager = nullptr;
    if (orvane::MAPIManager::getInstance(manager) != nullptr || manager == nullptr) {
        return nullptr;
    }
    orvane::MAPIFolder* folder =
        manager->findFolderByEntryId(parent->Value.bin.cb, parent->Value.bin.lpb);
    return folder != nullptr && folder->crawlFlag ? folder : nullptr;
}

constexpr char16_t kNoBody[] = u"<No Body>";
constexpr char16_t kBodyUnreadable[] = u"Error getting the text for this message";
constexpr ULONG kStreamedBodyLimit = 10000;

// The message's body text; a body too large for a property read comes
// through a stream. Answers the error of a body read only in part.
BaseError* readBodyText(IMAPIProp* message, std::u16string& text) {
    orvane::MAPIBufferHolder<SPropValue> body;
    HRESULT read = HrGetOneProp(message, PR_BODY_A, body.out());
    if (read == S_OK) {
        BaseError* error = orvane::getStringProp(*body.get(), text);
        if (error != nullptr) {
            text.clear();
        }
        return error;
    }
    if (read == MAPI_E_NOT_FOUND) {
        text = kNoBody;
    } else if (read == MAPI_E_NOT_ENOUGH_MEMORY) {
        BaseError* late = orvane::readMessageBody(message, kStreamedBodyLimit, text);
        if (late != nullptr && text.empty()) {
            text = kBodyUnreadable;
        }
        return late;
    }
    return nullptr;
}

// The message's text as the native's answer, which stays null when the body
// could not be read at all.
BaseError* answerBodyText(JNIEnv* env, IUnknown* message, jstring& result) {
    std::u16string text;
    BaseError* error = readBodyText(asProp(message), text);
    if (error == nullptr || !text.empty()) {
        result = orvane::newJavaString(env, text);
    }
    return error;
}

// A message is valid when it has a sound creation time and lies in a
// folder the crawl covers.
bool isValidMessage(IMAPIProp* message) {
    orvane::MAPIBufferHolder<SPropValue> created;
    HRESULT read = HrGetOneProp(message, PR_CREATION_TIME, created.out());
    bool createdOk =
        read == S_OK ? PROP_TYPE(created->ulPropTag) == PT_SYSTIME : read != MAPI_E_NOT_FOUND;
    return createdOk && crawledParent(message) != nullptr;
}

// The named message opened through the session, or null when it is gone or
// the URL names none; without a session, the error that says so.
BaseError* openValidMessage(JNIEnv* env, jstring url, MapiRef<IUnknown>& message) {
    IMAPISession* session = nullptr;
    orvane::MAPISessionManager::getSession(session);
    if (session == nullptr) {
        return new orvane::MailweirError(orvane::errCannotOpenMessage);
    }
    auto entryId = orvane::entryIdFromUrl(orvane::argumentText(env, url));
    if (!entryId || openWithSession(*entryId, 0, message) != S_OK ||
        !isValidMessage(asProp(message.get()))) {
        message = {};
    }
    return nullptr;
}

} // namespace

extern "C" {

JNIEXPORT jstring JNICALL Java_com_vestrel_outlook_OutlookAgent_getMessageText(JNIEnv* env, jobject,
                                                                               jstring url) {
    jstring result = nullptr;
    const NativeFrame frame{NativeCatch::both, &orvane::errUnknownException_JNIgetMessageText,
                            u"getMessageText"};
    orvane::runMailweirNative(env, frame, [&]() -> BaseError* {
        auto entryId = orvane::entryIdFromUrl(orvane::argumentText(env, url));
        if (!entryId) {
            return nullptr;
        }
        orvane::MAPIManager* manager = nullptr;
        if (BaseError* error = orvane::MAPIManager::getInstance(manager)) {
            return error;
        }
        MapiRef<IUnknown> message;
        if (BaseError* error = manager->openEntry(static_cast<ULONG>(entryId->size()),
                                                  entryId->data(), message.out())) {
            return error;
        }
        return answerBodyText(env, message.get(), result);
    });
    return result;
}

// isMessageValid and getMessageText in one: the message is opened once, and
// null answers what isMessageValid answers false for.
JNIEXPORT jstring JNICALL Java_com_vestrel_outlook_OutlookAgent_getValidMessageText(JNIEnv* env,
                                                                                    jobject,
                                                                                    jstring url) {
    jstring result = nullptr;
    const NativeFrame frame{NativeCatch::both, &orvane::errUnknownException_JNIgetMessageText,
                            u"getValidMessageText"};
    orvane::runMailweirNative(env, frame, [&]() -> BaseError* {
        MapiRef<IUnknown> message;
        if (BaseError* error = openValidMessage(env, url, message); error || !message) {
            return error;
        }
        return answerBodyText(env, message.get(), result);
    });
    return result;
}

JNIEXPORT jboolean JNICALL Java_com_vestrel_outlook_OutlookAgent_isMessageValid(JNIEnv* env,
                                                                                jobject,
                                                                                jstring url) {
    bool valid = false;
    const NativeFrame frame{NativeCatch::both, &orvane::errUnknownException_JNIisMessageValid,
                            u"isMessageValid"};
    orvane::runMailweirNative(env, frame, [&]() -> BaseError* {
        MapiRef<IUnknown> message;
        BaseError* error = openValidMessage(env, url, message);
        valid = error == nullptr && message;
        return error;
    });
    return valid ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vestrel_outlook_OutlookAgent_isMessageRead(JNIEnv* env, jobject,
                                                                               jstring url) {
    bool read = false;
    const NativeFrame frame{NativeCatch::both, &orvane::errUnknownException_JNIisMessageRead,
                            u"isMessageRead"};
    orvane::runMailweirNative(env, frame, [&]() -> BaseError* {
        auto entryId = orvane::entryIdFromUrl(orvane::argumentText(env, url));
        if (!entryId) {
            return nullptr;
        }
        MapiRef<IUnknown> message;
        HRESULT opened = openWithSession(*entryId, 0, message);
        if (FAILED(opened)) {
            return orvane::newMAPIError(opened, orvane::errBadMessage, u"IsMessageRead");
        }
        orvane::MAPIBufferHolder<SPropValue> flags;
        if (HrGetOneProp(asProp(message.get()), PR_MESSAGE_FLAGS, flags.out()) == S_OK) {
            read = (flags->Value.l & MSGFLAG_READ) != 0;
        }
        return nullptr;
    });
    return read ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vestrel_outlook_OutlookAgent_isAttachmentValid(JNIEnv* env,
                                                                                   jobject,
                                                                                   jstring url) {
    bool valid = false;
    const NativeFrame frame{NativeCatch::both, &orvane::errUnknownException_JNIisAttachmentValid,
                            u"isAttachmentValid"};
    orvane::runMailweirNative(env, frame, [&]() -> BaseError* {
        std::u16string messageId;
        std::u16string part;
        if (!vestrel::parseAttachmentUrl(orvane::argumentText(env, url), messageId, part)) {
            return nullptr;
        }
        auto entryId =
            orvane::entryIdFromHex(vestrel::toNarrow(messageId, vestrel::kEncodingAscii));
        if (!entryId) {
            return nullptr;
        }
        MapiRef<IUnknown> message;
        valid = openWithSession(*entryId, MAPI_DEFERRED_ERRORS, message) == S_OK;
        return nullptr;
    });
    return valid ? JNI_TRUE : JNI_FALSE;
}
}
