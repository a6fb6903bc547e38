#include "orvane/bridge/JCategory.h"

#include "orvane/jni/adapters/JavaLocalRef.h"
#include "orvane/mailweir/Logger.h"
#include "vestrel/BaseError.h"
#include "vestrel/TextEncoding.h"

#include <map>
#include <memory>

namespace orvane {

JCategory::JCategory(std::string name) : name_(std::move(name)) {}

void JCategory::init() {
    lookUpClass("org/apache/log4j/Category");
    const char* signature = "(Ljava/lang/Object;)V";
    debugId = methodId("debug", signature);
    infoId = methodId("info", signature);
    warnId = methodId("warn", signature);
    errorId = methodId("error", signature);
    fatalId = methodId("fatal", signature);
}

bool JCategory::ensureCategory() {
    std::lock_guard lock(lookupLock_);
    if (state_ != State::unready) {
        return state_ == State::ready;
    }
    // Marked first: a failing lookup is not repeated for every line.
    state_ = State::failed;
    init();
    jmethodID getInstance = env().GetStaticMethodID(
        javaClass, "getInstance", "(Ljava/lang/String;)Lorg/apache/log4j/Category;");
    JavaLocalRef<jstring> javaName(env().NewStringUTF(name_.c_str()));
    JavaLocalRef<jobject> category(
        env().CallStaticObjectMethod(javaClass, getInstance, javaName.get()));
    if (category.get() == nullptr) {
        return false;
    }
    holdObject(category.get());
    state_ = State::ready;
    return true;
}

void JCategory::write(jmethodID level, jstring text) {
    JavaLocalRef<jstring> line(text);
    env().CallVoidMethod(javaObject, level, line.get());
}

void JCategory::writeNarrow(jmethodID level, std::string_view text) {
    std::string terminated(text);
    write(level, env().NewStringUTF(terminated.c_str()));
}

void JCategory::writeWide(jmethodID level, std::u16string_view text) {
    // The line ends at its first NUL, as a C string would.
    text = text.substr(0, text.find(u'\0'));
    write(level, env().NewString(reinterpret_cast<const jchar*>(text.data()),
                                 static_cast<jsize>(text.size())));
}

void JCategory::debug(std::string_view text) {
    if (ensureCategory()) {
        writeNarrow(debugId, text);
    }
}

void JCategory::warn(std::string_view text) {
    if (ensureCategory()) {
        writeNarrow(warnId, text);
    }
}

void JCategory::debug(std::u16string_view text) {
    if (ensureCategory()) {
        writeWide(debugId, text);
    }
}

void JCategory::info(std::u16string_view text) {
    if (ensureCategory()) {
        writeWide(infoId, text);
    }
}

void JCategory::warn(std::u16string_view text) {
    if (ensureCategory()) {
        writeWide(warnId, text);
    }
}

void JCategory::error(std::u16string_view text) {
    if (ensureCategory()) {
        writeWide(errorId, text);
    }
}

JCategory& javaCategory(const std::string& name) {
    static std::mutex lock;
    // Never destroyed: the VM may be gone when the library unloads, and the
    // categories' references go with it.
    static auto* categories = new std::map<std::string, std::unique_ptr<JCategory>>();
    std::lock_guard guard(lock);
    auto& slot = (*categories)[name];
    if (!slot) {
        slot = std::make_unique<JCategory>(name);
    }
    return *slot;
}

void installJavaLogSink() {
    setLogSink([](LogLevel level, std::string_view name, std::u16string_view text) {
        try {
            ThreadsafeJNIEnv::ScopedAttach attach;
            JCategory& category = javaCategory(std::string(name));
            switch (level) {
            case LogLevel::debug:
                category.debug(text);
                break;
            case LogLevel::info:
                category.info(text);
                break;
            case LogLevel::warn:
                category.warn(text);
                break;
            case LogLevel::error:
                category.error(text);
                break;
            }
        } catch (vestrel::BaseError*) {
            // The error belongs to the calling thread's release pool, if any.
        }
    });
}

} // namespace orvane
