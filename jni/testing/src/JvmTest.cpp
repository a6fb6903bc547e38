#include "orvane/jnitesting/JvmTest.h"

#include <algorithm>
#include <cctype>

namespace orvane::jnitesting {

void JvmTest::SetUp() {
    outputMark_ = EmbeddedJvm::instance().outputSize();
}

void JvmTest::TearDown() {
    auto pending = takeException();
    EXPECT_FALSE(pending) << "a Java exception was left pending: "
                          << (pending ? className(pending.get()) : std::string());
    std::string printed = EmbeddedJvm::instance().output().substr(outputMark_);
    // The checks write "WARNING in native method" and "Warning: Calling other JNI
    // functions ..." alike.
    std::string folded = printed;
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_EQ(folded.find("warning"), std::string::npos) << "the VM warned:\n" << printed;
}

LocalRef<jclass> JvmTest::findClass(const char* name) {
    LocalRef<jclass> found(env(), env()->FindClass(name));
    if (failedCall("FindClass") || !found) {
        ADD_FAILURE() << "class " << name << " not found";
    }
    return found;
}

LocalRef<jobject> JvmTest::newObject(const char* className) {
    auto type = findClass(className);
    if (!type) {
        return {};
    }
    jmethodID constructor = env()->GetMethodID(type.get(), "<init>", "()V");
    if (failedCall("GetMethodID") || constructor == nullptr) {
        ADD_FAILURE() << className << " has no constructor without arguments";
        return {};
    }
    LocalRef<jobject> made(env(), env()->NewObject(type.get(), constructor));
    failedCall(className);
    return made;
}

LocalRef<jstring> JvmTest::javaString(const std::string& utf8) {
    LocalRef<jstring> made(env(), env()->NewStringUTF(utf8.c_str()));
    failedCall("NewStringUTF");
    return made;
}

LocalRef<jstring> JvmTest::javaString(const std::u16string& text) {
    LocalRef<jstring> made(env(), env()->NewString(reinterpret_cast<const jchar*>(text.data()),
                                                   static_cast<jsize>(text.size())));
    failedCall("NewString");
    return made;
}

std::u16string JvmTest::text(jstring value) {
    if (value == nullptr) {
        return {};
    }
    const jchar* chars = env()->GetStringChars(value, nullptr);
    if (failedCall("GetStringChars") || chars == nullptr) {
        return {};
    }
    std::u16string result(reinterpret_cast<const char16_t*>(chars),
                          static_cast<std::size_t>(env()->GetStringLength(value)));
    env()->ReleaseStringChars(value, chars);
    return result;
}

bool JvmTest::failedCall(const std::string& what) {
    auto pending = takeException();
    if (!pending) {
        return false;
    }
    ADD_FAILURE() << what << " threw " << className(pending.get());
    return true;
}

LocalRef<jthrowable> JvmTest::takeException() {
    LocalRef<jthrowable> pending(env(), env()->ExceptionOccurred());
    if (pending) {
        env()->ExceptionClear();
    }
    return pending;
}

std::string JvmTest::className(jobject object) {
    LocalRef<jclass> type(env(), env()->GetObjectClass(object));
    auto classClass = findClass("java/lang/Class");
    jmethodID getName = env()->GetMethodID(classClass.get(), "getName", "()Ljava/lang/String;");
    failedCall("GetMethodID");
    LocalRef<jstring> name(env(),
                           static_cast<jstring>(env()->CallObjectMethod(type.get(), getName)));
    if (failedCall("Class.getName") || !name) {
        return {};
    }
    const char* chars = env()->GetStringUTFChars(name.get(), nullptr);
    if (failedCall("GetStringUTFChars") || chars == nullptr) {
        return {};
    }
    std::string result(chars);
    env()->ReleaseStringUTFChars(name.get(), chars);
    return result;
}

jmethodID JvmTest::methodOf(jobject object, const char* name, const char* signature) {
    LocalRef<jclass> type(env(), env()->GetObjectClass(object));
    jmethodID method = env()->GetMethodID(type.get(), name, signature);
    if (failedCall("GetMethodID") || method == nullptr) {
        ADD_FAILURE() << "no method " << name << signature;
        return nullptr;
    }
    return method;
}

LocalRef<jobject> JvmTest::callObject(jobject object, const char* name, const char* signature) {
    jmethodID method = methodOf(object, name, signature);
    if (method == nullptr) {
        return {};
    }
    LocalRef<jobject> result(env(), env()->CallObjectMethod(object, method));
    failedCall(name);
    return result;
}

jint JvmTest::intField(jobject object, const char* name) {
    LocalRef<jclass> type(env(), env()->GetObjectClass(object));
    jfieldID field = env()->GetFieldID(type.get(), name, "I");
    if (failedCall("GetFieldID") || field == nullptr) {
        ADD_FAILURE() << "no int field " << name;
        return 0;
    }
    return env()->GetIntField(object, field);
}

void JvmTest::setIntField(jobject object, const char* name, jint value) {
    LocalRef<jclass> type(env(), env()->GetObjectClass(object));
    jfieldID field = env()->GetFieldID(type.get(), name, "I");
    if (failedCall("GetFieldID") || field == nullptr) {
        ADD_FAILURE() << "no int field " << name;
        return;
    }
    env()->SetIntField(object, field, value);
}

jint JvmTest::staticIntField(const char* className, const char* name) {
    auto type = findClass(className);
    if (!type) {
        return 0;
    }
    jfieldID field = env()->GetStaticFieldID(type.get(), name, "I");
    if (failedCall("GetStaticFieldID") || field == nullptr) {
        ADD_FAILURE() << "no static int field " << name;
        return 0;
    }
    return env()->GetStaticIntField(type.get(), field);
}

bool JvmTest::callStaticVoid(const char* className, const char* name) {
    auto type = findClass(className);
    if (!type) {
        return false;
    }
    jmethodID method = env()->GetStaticMethodID(type.get(), name, "()V");
    if (failedCall("GetStaticMethodID") || method == nullptr) {
        ADD_FAILURE() << "no static method " << name << "()V";
        return false;
    }
    env()->CallStaticVoidMethod(type.get(), method);
    return !failedCall(name);
}

std::vector<std::u16string> JvmTest::stringList(jobject list) {
    std::vector<std::u16string> result;
    auto listClass = findClass("java/util/List");
    jmethodID size = env()->GetMethodID(listClass.get(), "size", "()I");
    if (failedCall("GetMethodID")) {
        return result;
    }
    jmethodID get = env()->GetMethodID(listClass.get(), "get", "(I)Ljava/lang/Object;");
    if (failedCall("GetMethodID")) {
        return result;
    }
    jint count = env()->CallIntMethod(list, size);
    if (failedCall("List.size")) {
        return result;
    }
    for (jint i = 0; i < count; ++i) {
        LocalRef<jstring> element(env(),
                                  static_cast<jstring>(env()->CallObjectMethod(list, get, i)));
        if (failedCall("List.get")) {
            break;
        }
        result.push_back(text(element.get()));
    }
    return result;
}

} // namespace orvane::jnitesting
