#include "orvane/bridge/JVovavAroziInterface.h"

#include "orvane/bridge/JBaseNoun.h"
#include "orvane/bridge/JCategory.h"
#include "orvane/jni/adapters/JValues.h"
#include "orvane/jni/adapters/JVector.h"
#include "orvane/jni/adapters/JavaLocalRef.h"
#include "orvane/jni/adapters/JniErrors.h"

#include <cstdarg>

namespace orvane {
namespace {

constexpr const char* kNoun = "Lcom/vestrel/orvane/nouns/BaseNoun;";

std::string signature(std::initializer_list<const char*> parts) {
    std::string text;
    for (const char* part : parts) {
        text += part;
    }
    return text;
}

} // namespace

JVovavAroziInterface::JVovavAroziInterface() {
    JVovavAroziInterface::init();
    jmethodID singleton =
        env().GetStaticMethodID(javaClass, "getVovavAroziInterfaceSingleton",
                                "()Lcom/vestrel/orvane/vovavarozi/VovavAroziInterface;");
    holdNewObject(env().CallStaticObjectMethod(javaClass, singleton));
}

JVovavAroziInterface::~JVovavAroziInterface() {
    category_.reset();
}

void JVovavAroziInterface::init() {
    category_ = std::make_unique<JCategory>("vestrel::orvane::JVovavAroziInterface");
    lookUpClass("com/vestrel/orvane/vovavarozi/VovavAroziInterface");
    const char* property = "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/Object;";
    const char* setProperty = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/Object;)V";
    getAgentPropertyId = methodId("getAgentProperty", property);
    setAgentPropertyId = methodId("setAgentProperty", setProperty);
    getPersistentAgentPropertyId = methodId("getPersistentAgentProperty", property);
    setPersistentAgentPropertyId = methodId("setPersistentAgentProperty", setProperty);
    openNounId = methodId("openNoun", signature({"(", kNoun, ")V"}).c_str());
    addNounId = methodId("addNoun", signature({"(", kNoun, "Z)", kNoun}).c_str());
    getNounId = methodId("getNoun", signature({"(", kNoun, ")", kNoun}).c_str());
    getNounPropertyId =
        methodId("getNounProperty",
                 signature({"(", kNoun, "Ljava/lang/String;)Ljava/lang/Object;"}).c_str());
    getFullNounId = methodId("getFullNoun", signature({"(", kNoun, ")", kNoun}).c_str());
    addMailMessageId = methodId("addMailMessage",
                                "(Lcom/vestrel/orvane/nouns/MailMessage;Lcom/vestrel/orvane/nouns/"
                                "Person;Ljava/util/Vector;Ljava/util/Vector;Z)V");
    try {
        addPackedMailMessageId =
            methodId("addPackedMailMessage", "([BLcom/vestrel/orvane/vovavarozi/StringCache;Z)V");
    } catch (vestrel::BaseError*) {
        // A server without it takes each message as Java nouns; the error
        // belongs to the calling thread's release pool.
        addPackedMailMessageId = nullptr;
    }
    setActiveNounId = methodId("setActiveNoun", signature({"(", kNoun, ")", kNoun}).c_str());
    removeAllNounsId = methodId("removeAllNouns", "()V");
    removeNounId = methodId("removeNoun", signature({"(", kNoun, ")V"}).c_str());
    syncNounId = methodId("syncNoun", "(Ljava/util/Vector;)V");
    moveNounToTrashId = methodId("moveNounToTrash", signature({"(", kNoun, ")V"}).c_str());
    doesNounExistId =
        methodId("doesNounExist", signature({"(", kNoun, ")Ljava/lang/Boolean;"}).c_str());
    getEmailAgentsId = methodId("getEmailAgents", "()Ljava/util/Vector;");
    getFilesystemAgentsId = methodId("getFilesystemAgents", "()Ljava/util/Vector;");
}

template <typename Call> vestrel::BaseError* JVovavAroziInterface::guarded(Call&& call) {
    try {
        return call();
    } catch (vestrel::BaseError* error) {
        return error;
    }
}

vestrel::BaseError* JVovavAroziInterface::objectCall(jobject& out, jmethodID method, ...) {
    va_list arguments;
    va_start(arguments, method);
    vestrel::BaseError* error = guarded([&]() -> vestrel::BaseError* {
        out = env().CallObjectMethodV(javaObject, method, arguments);
        return nullptr;
    });
    va_end(arguments);
    return error;
}

vestrel::BaseError* JVovavAroziInterface::getAgentProperty(jstring agent, jstring key,
                                                           jobject& out) {
    return objectCall(out, getAgentPropertyId, agent, key);
}

vestrel::BaseError* JVovavAroziInterface::setAgentProperty(jstring agent, jstring key,
                                                           jobject value) {
    return guarded([&]() -> vestrel::BaseError* {
        env().CallVoidMethod(javaObject, setAgentPropertyId, agent, key, value);
        return nullptr;
    });
}

vestrel::BaseError* JVovavAroziInterface::getPersistentAgentProperty(jstring agent, jstring key,
                                                                     jobject& out) {
    return objectCall(out, getPersistentAgentPropertyId, agent, key);
}

vestrel::BaseError* JVovavAroziInterface::setPersistentAgentProperty(jstring agent, jstring key,
                                                                     jobject value) {
    return guarded([&]() -> vestrel::BaseError* {
        env().CallVoidMethod(javaObject, setPersistentAgentPropertyId, agent, key, value);
        return nullptr;
    });
}

vestrel::BaseError* JVovavAroziInterface::openNoun(const JBaseNoun& noun) {
    return guarded([&]() -> vestrel::BaseError* {
        env().CallVoidMethod(javaObject, openNounId, noun.getObject());
        return nullptr;
    });
}

vestrel::BaseError* JVovavAroziInterface::addNoun(const JBaseNoun& noun, bool forceUpdate) {
    return guarded([&]() -> vestrel::BaseError* {
        JavaLocalRef<jobject> added(
            env().CallObjectMethod(javaObject, addNounId, noun.getObject(),
                                   static_cast<jboolean>(forceUpdate ? JNI_TRUE : JNI_FALSE)));
        return added.get() == nullptr ? makeUnexpectedReturnValueError() : nullptr;
    });
}

vestrel::BaseError* JVovavAroziInterface::getNoun(const JBaseNoun& noun, JBaseNoun& out) {
    return guarded([&]() -> vestrel::BaseError* {
        JavaLocalRef<jobject> found(
            env().CallObjectMethod(javaObject, getNounId, noun.getObject()));
        if (found.get() == nullptr) {
            return makeUnexpectedReturnValueError();
        }
        out.setObject(found.get());
        return nullptr;
    });
}

vestrel::BaseError* JVovavAroziInterface::getNounProperty(const JBaseNoun& noun, jstring key,
                                                          jobject& out) {
    return objectCall(out, getNounPropertyId, noun.getObject(), key);
}

vestrel::BaseError* JVovavAroziInterface::getFullNoun(const JBaseNoun& noun, JBaseNoun& out) {
    return guarded([&]() -> vestrel::BaseError* {
        JavaLocalRef<jobject> found(
            env().CallObjectMethod(javaObject, getFullNounId, noun.getObject()));
        if (found.get() == nullptr) {
            return makeUnexpectedReturnValueError();
        }
        out.setObject(found.get());
        return nullptr;
    });
}

vestrel::BaseError* JVovavAroziInterface::addMailMessage(const JBaseNoun& message,
                                                         const JBaseNoun* sender,
                                                         const JVector& recipients,
                                                         const JVector& attachments,
                                                         bool forceUpdate) {
    return guarded([&]() -> vestrel::BaseError* {
        env().CallVoidMethod(javaObject, addMailMessageId, message.getObject(),
                             sender != nullptr ? sender->getObject() : nullptr,
                             recipients.getObject(), attachments.getObject(),
                             static_cast<jboolean>(forceUpdate ? JNI_TRUE : JNI_FALSE));
        return nullptr;
    });
}

vestrel::BaseError* JVovavAroziInterface::addPackedMailMessage(jbyteArray block, jobject people,
                                                               bool forceUpdate) {
    return guarded([&]() -> vestrel::BaseError* {
        env().CallVoidMethod(javaObject, addPackedMailMessageId, block, people,
                             static_cast<jboolean>(forceUpdate ? JNI_TRUE : JNI_FALSE));
        return nullptr;
    });
}

vestrel::BaseError* JVovavAroziInterface::setActiveNoun(const JBaseNoun& noun,
                                                        std::unique_ptr<JBaseNoun>& out) {
    return guarded([&]() -> vestrel::BaseError* {
        JavaLocalRef<jobject> active(
            env().CallObjectMethod(javaObject, setActiveNounId, noun.getObject()));
        if (active.get() == nullptr) {
            return makeUnexpectedReturnValueError();
        }
        out = std::make_unique<JBaseNoun>(WrapObject{active.get()});
        return nullptr;
    });
}

vestrel::BaseError* JVovavAroziInterface::removeNoun(const JBaseNoun& noun) {
    return guarded([&]() -> vestrel::BaseError* {
        env().CallVoidMethod(javaObject, removeNounId, noun.getObject());
        return nullptr;
    });
}

vestrel::BaseError* JVovavAroziInterface::removeAllNouns() {
    return guarded([&]() -> vestrel::BaseError* {
        env().CallVoidMethod(javaObject, removeAllNounsId);
        return nullptr;
    });
}

vestrel::BaseError* JVovavAroziInterface::syncNoun(const JVector& urls) {
    return guarded([&]() -> vestrel::BaseError* {
        env().CallVoidMethod(javaObject, syncNounId, urls.getObject());
        return nullptr;
    });
}

vestrel::BaseError* JVovavAroziInterface::moveNounToTrash(const JBaseNoun& noun) {
    return guarded([&]() -> vestrel::BaseError* {
        env().CallVoidMethod(javaObject, moveNounToTrashId, noun.getObject());
        return nullptr;
    });
}

vestrel::BaseError* JVovavAroziInterface::doesNounExist(const JBaseNoun& noun, bool& exists) {
    return guarded([&]() -> vestrel::BaseError* {
        JavaLocalRef<jobject> answer(
            env().CallObjectMethod(javaObject, doesNounExistId, noun.getObject()));
        if (answer.get() == nullptr) {
            return makeUnexpectedReturnValueError();
        }
        exists = JBoolean(WrapObject{answer.get()}).booleanValue();
        return nullptr;
    });
}

vestrel::BaseError* JVovavAroziInterface::agentsCall(jmethodID method,
                                                     std::unique_ptr<JVector>& out) {
    return guarded([&]() -> vestrel::BaseError* {
        JavaLocalRef<jobject> agents(env().CallObjectMethod(javaObject, method));
        if (agents.get() == nullptr) {
            return makeUnexpectedReturnValueError();
        }
        out = std::make_unique<JVector>(WrapObject{agents.get()});
        return nullptr;
    });
}

vestrel::BaseError* JVovavAroziInterface::getEmailAgents(std::unique_ptr<JVector>& out) {
    return agentsCall(getEmailAgentsId, out);
}

vestrel::BaseError* JVovavAroziInterface::getFilesystemAgents(std::unique_ptr<JVector>& out) {
    return agentsCall(getFilesystemAgentsId, out);
}

} // namespace orvane
