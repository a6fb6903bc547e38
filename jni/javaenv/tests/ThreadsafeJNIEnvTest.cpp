#include "orvane/jni/javaenv/ThreadsafeJNIEnv.h"

#include "orvane/jnitesting/BrewhallTest.h"
#include "vestrel/BaseError.h"
#include "vestrel/TextEncoding.h"

#include <functional>
#include <string>
#include <thread>

namespace orvane {
namespace {

using jnitesting::LocalRef;

constexpr char16_t kGenericPackage[] = u"com.vestrel.orvane.ThreadsafeJNIEnv";
constexpr char16_t kGenericId[] = u"JNI_generic_Java_exception_caught";

// The error a call threw, or null. Brewhall's errors are left to its release
// pools (the thread that loaded it has one), so tests never drop them.
vestrel::BaseError* thrownBy(const std::function<void()>& call) {
    try {
        call();
    } catch (vestrel::BaseError* error) {
        return error;
    }
    return nullptr;
}

struct ExpectedError {
    std::u16string package;
    std::u16string id;
    std::u16string text;
    vestrel::Severity severity;
};

void expectError(vestrel::BaseError* error, const ExpectedError& expected,
                 const std::string& name) {
    ASSERT_NE(error, nullptr) << name;
    EXPECT_EQ(error->getPackage(), expected.package) << name;
    EXPECT_EQ(error->getId(), expected.id) << name;
    EXPECT_EQ(error->getDefaultText(), expected.text) << name;
    EXPECT_EQ(error->getSeverity(), expected.severity) << name;
}

class ThreadsafeJNIEnvTest : public jnitesting::BrewhallTest {
protected:
    jint envState(JavaVM* vm) {
        void* found = nullptr;
        return vm->GetEnv(&found, JNI_VERSION_1_2);
    }

    // Calls JavaProbe.throwOrvane through the wrapper.
    void throwOrvane(const char* package, const char* id, const char* text, jint severity) {
        jclass probe = jenv.FindClass("com/vestrel/testing/JavaProbe");
        jmethodID method = jenv.GetStaticMethodID(
            probe, "throwOrvane", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V");
        auto p = javaString(std::string(package));
        auto i = javaString(std::string(id));
        auto t = javaString(std::string(text));
        LocalRef<jclass> owner(env(), probe);
        jenv.CallStaticVoidMethod(probe, method, p.get(), i.get(), t.get(), severity);
    }

    ThreadsafeJNIEnv jenv;
};

TEST_F(ThreadsafeJNIEnvTest, APendingJavaExceptionComesBackAsAThrownError) {
    jint warn = staticIntField("com/vestrel/OrvaneException", "kSeverity_Warn");
    struct Case {
        std::string name;
        std::function<void()> call;
        ExpectedError expected;
    };
    const Case cases[] = {
        {"Throw of a plain exception",
         [&] {
             auto type = findClass("java/lang/IllegalArgumentException");
             jmethodID make = env()->GetMethodID(type.get(), "<init>", "(Ljava/lang/String;)V");
             failedCall("GetMethodID");
             auto text = javaString(std::string("bad value"));
             LocalRef<jobject> thrown(env(), env()->NewObject(type.get(), make, text.get()));
             failedCall("NewObject");
             jenv.Throw(static_cast<jthrowable>(thrown.get()));
         },
         {kGenericPackage, kGenericId, u"bad value", vestrel::kSeverityError}},
        {"ThrowNew",
         [&] {
             auto type = findClass("java/lang/IllegalStateException");
             jenv.ThrowNew(type.get(), "boom");
         },
         {kGenericPackage, kGenericId, u"boom", vestrel::kSeverityError}},
        {"an exception without a message",
         [&] {
             auto type = findClass("java/lang/IllegalStateException");
             jenv.ThrowNew(type.get(), nullptr);
         },
         {kGenericPackage, kGenericId, u"", vestrel::kSeverityError}},
        {"an OrvaneException keeps its fields",
         [&] { throwOrvane("com.vestrel.test", "errTest", "it failed", warn); },
         {u"com.vestrel.test", u"errTest", u"it failed", vestrel::kSeverityWarn}},
        {"an OrvaneException whose severity matches no field",
         [&] { throwOrvane("p", "i", "t", 999); },
         {u"p", u"i", u"t", vestrel::kSeverityError}},
        {"text beyond ASCII is widened byte by byte",
         [&] { throwOrvane("p", "i", "caf\xc3\xa9", warn); },
         {u"p", u"i", vestrel::fromNarrow("caf\xc3\xa9", vestrel::kEncodingAscii),
          vestrel::kSeverityWarn}},
        {"a missing class",
         [&] { jenv.FindClass("com/vestrel/NoSuchClass"); },
         {kGenericPackage, kGenericId, u"com/vestrel/NoSuchClass", vestrel::kSeverityError}},
        {"ExceptionOccurred with one pending",
         [&] {
             auto type = findClass("java/lang/RuntimeException");
             env()->ThrowNew(type.get(), "pending");
             jenv.ExceptionOccurred();
         },
         {kGenericPackage, kGenericId, u"pending", vestrel::kSeverityError}},
        {"ExceptionCheck with one pending",
         [&] {
             auto type = findClass("java/lang/RuntimeException");
             env()->ThrowNew(type.get(), "pending");
             jenv.ExceptionCheck();
         },
         {kGenericPackage, kGenericId, u"pending", vestrel::kSeverityError}},
    };
    for (const auto& c : cases) {
        expectError(thrownBy(c.call), c.expected, c.name);
        EXPECT_FALSE(env()->ExceptionCheck()) << c.name << " left an exception pending";
        // A Java thread stays attached whatever happened.
        EXPECT_EQ(envState(ThreadsafeJNIEnv::sJavaVM), JNI_OK) << c.name;
    }
}

TEST_F(ThreadsafeJNIEnvTest, EverySeverityFieldMapsToItsNativeSeverity) {
    const char* fields[] = {"kSeverity_None",  "kSeverity_Inform", "kSeverity_Warn",
                            "kSeverity_Error", "kSeverity_Fatal",  "kSeverity_Implement"};
    for (vestrel::Severity severity = 0; severity < 6; ++severity) {
        jint javaValue = staticIntField("com/vestrel/OrvaneException", fields[severity]);
        auto* error = thrownBy([&] { throwOrvane("p", "i", "t", javaValue); });
        ASSERT_NE(error, nullptr) << fields[severity];
        EXPECT_EQ(error->getSeverity(), severity) << fields[severity];
    }
}

TEST_F(ThreadsafeJNIEnvTest, ExceptionFunctionsReportNothingPending) {
    EXPECT_EQ(jenv.ExceptionOccurred(), nullptr);
    EXPECT_EQ(jenv.ExceptionCheck(), JNI_FALSE);

    auto type = findClass("java/lang/RuntimeException");
    env()->ThrowNew(type.get(), "described and cleared");
    EXPECT_EQ(thrownBy([&] { jenv.ExceptionDescribe(); }), nullptr);
    EXPECT_FALSE(env()->ExceptionCheck());

    env()->ThrowNew(type.get(), "cleared");
    EXPECT_EQ(thrownBy([&] { jenv.ExceptionClear(); }), nullptr);
    EXPECT_FALSE(env()->ExceptionCheck());
}

TEST_F(ThreadsafeJNIEnvTest, VariadicMembersHandTheirArgumentsOn) {
    LocalRef<jclass> probe(env(), jenv.FindClass("com/vestrel/testing/JavaProbe"));
    jmethodID answer = jenv.GetStaticMethodID(probe.get(), "answer", "(I)I");
    EXPECT_EQ(jenv.CallStaticIntMethod(probe.get(), answer, 21), 42);

    LocalRef<jclass> integer(env(), jenv.FindClass("java/lang/Integer"));
    jmethodID make = jenv.GetMethodID(integer.get(), "<init>", "(I)V");
    LocalRef<jobject> seven(env(), jenv.NewObject(integer.get(), make, 7));
    jmethodID intValue = jenv.GetMethodID(integer.get(), "intValue", "()I");
    EXPECT_EQ(jenv.CallIntMethod(seven.get(), intValue), 7);
}

TEST_F(ThreadsafeJNIEnvTest, WithoutAStoredVmACallThrowsAndCallsNothing) {
    JavaVM* stored = ThreadsafeJNIEnv::sJavaVM;
    auto service = newObject("com/vestrel/orvane/Brewhall");
    LocalRef<jclass> type(env(), env()->GetObjectClass(service.get()));
    jmethodID shutdown = env()->GetMethodID(type.get(), "shutdown", "()V");
    ASSERT_FALSE(failedCall("GetMethodID"));
    env()->CallVoidMethod(service.get(), shutdown);
    ASSERT_FALSE(failedCall("Brewhall.shutdown"));
    EXPECT_EQ(ThreadsafeJNIEnv::sJavaVM.load(), nullptr);

    expectError(thrownBy([&] { jenv.GetVersion(); }),
                {kGenericPackage, u"JNI_environment_unavailable",
                 u"No Java environment is available on this thread.", vestrel::kSeverityError},
                "GetVersion after shutdown");
    ThreadsafeJNIEnv::sJavaVM = stored;
}

// References a foreign thread gets must live as long as the operation that
// uses them, and the thread must not stay attached after it.
TEST_F(ThreadsafeJNIEnvTest, AScopedAttachKeepsAForeignThreadAttachedForTheWholeOperation) {
    JavaVM* vm = ThreadsafeJNIEnv::sJavaVM;
    jint before = 0, inside = 0, afterError = 0, after = 0;
    std::u16string echoed;
    std::u16string errorText;
    std::thread worker([&] {
        before = envState(vm);
        {
            ThreadsafeJNIEnv::ScopedAttach scope;
            jclass probe = jenv.FindClass("com/vestrel/testing/JavaProbe");
            jmethodID echo =
                jenv.GetStaticMethodID(probe, "echo", "(Ljava/lang/String;)Ljava/lang/String;");
            jstring text = jenv.NewStringUTF("kept");
            auto answer = static_cast<jstring>(jenv.CallStaticObjectMethod(probe, echo, text));
            const char* chars = jenv.GetStringUTFChars(answer, nullptr);
            echoed = vestrel::fromNarrow(chars, vestrel::kEncodingAscii);
            jenv.ReleaseStringUTFChars(answer, chars);
            inside = envState(vm);

            jmethodID fail = jenv.GetStaticMethodID(probe, "throwPlain", "(Ljava/lang/String;)V");
            if (auto* error = thrownBy([&] { jenv.CallStaticVoidMethod(probe, fail, text); })) {
                errorText = error->getDefaultText();
            }
            afterError = envState(vm);
            jenv.DeleteLocalRef(answer);
            jenv.DeleteLocalRef(text);
            jenv.DeleteLocalRef(probe);
        }
        after = envState(vm);
    });
    worker.join();
    EXPECT_EQ(before, JNI_EDETACHED);
    EXPECT_EQ(echoed, u"kept");
    EXPECT_EQ(inside, JNI_OK);
    EXPECT_EQ(errorText, u"kept");
    EXPECT_EQ(afterError, JNI_OK);
    EXPECT_EQ(after, JNI_EDETACHED);
}

TEST_F(ThreadsafeJNIEnvTest, OnlyTheOutermostScopeDetaches) {
    JavaVM* vm = ThreadsafeJNIEnv::sJavaVM;
    jint afterInner = 0, afterOuter = 0;
    std::thread worker([&] {
        {
            ThreadsafeJNIEnv::ScopedAttach outer;
            {
                ThreadsafeJNIEnv::ScopedAttach inner;
                EXPECT_GT(jenv.GetVersion(), 0);
            }
            afterInner = envState(vm);
        }
        afterOuter = envState(vm);
    });
    worker.join();
    EXPECT_EQ(afterInner, JNI_OK);
    EXPECT_EQ(afterOuter, JNI_EDETACHED);

    // On a Java thread a scope attaches nothing, so it detaches nothing.
    { ThreadsafeJNIEnv::ScopedAttach scope; }
    EXPECT_EQ(envState(vm), JNI_OK);
}

TEST_F(ThreadsafeJNIEnvTest, AForeignThreadWithoutAScopeStaysAttachedUntilItEnds) {
    JavaVM* vm = ThreadsafeJNIEnv::sJavaVM;
    jint between = 0;
    jint answer = 0;
    jobject javaThread = nullptr;
    std::thread worker([&] {
        jclass probe = jenv.FindClass("com/vestrel/testing/JavaProbe");
        between = envState(vm);
        jmethodID method = jenv.GetStaticMethodID(probe, "answer", "(I)I");
        answer = jenv.CallStaticIntMethod(probe, method, 4);
        jenv.DeleteLocalRef(probe);
        // The Java thread that stands for this one while it is attached.
        jclass threadClass = jenv.FindClass("java/lang/Thread");
        jmethodID current =
            jenv.GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;");
        jobject self = jenv.CallStaticObjectMethod(threadClass, current);
        javaThread = jenv.NewGlobalRef(self);
        jenv.DeleteLocalRef(self);
        jenv.DeleteLocalRef(threadClass);
    });
    worker.join();
    EXPECT_EQ(between, JNI_OK);
    EXPECT_EQ(answer, 8);
    // Detached when it ended: its Java thread is no longer alive.
    ASSERT_NE(javaThread, nullptr);
    auto threadClass = findClass("java/lang/Thread");
    jmethodID isAlive = env()->GetMethodID(threadClass.get(), "isAlive", "()Z");
    ASSERT_FALSE(failedCall("GetMethodID"));
    EXPECT_EQ(env()->CallBooleanMethod(javaThread, isAlive), JNI_FALSE);
    failedCall("Thread.isAlive");
    env()->DeleteGlobalRef(javaThread);
}

// No JNI call may come between the start and the end of a critical region;
// the VM under -Xcheck:jni warns about one, which fails the test.
TEST_F(ThreadsafeJNIEnvTest, CriticalRegionsMakeNoCallWhileOpen) {
    LocalRef<jintArray> numbers(env(), env()->NewIntArray(3));
    ASSERT_FALSE(failedCall("NewIntArray"));
    const jint values[] = {1, 2, 3};
    env()->SetIntArrayRegion(numbers.get(), 0, 3, values);
    auto* elements = static_cast<jint*>(jenv.GetPrimitiveArrayCritical(numbers.get(), nullptr));
    ASSERT_NE(elements, nullptr);
    elements[1] = 20;
    jenv.ReleasePrimitiveArrayCritical(numbers.get(), elements, 0);
    jint read[3] = {};
    env()->GetIntArrayRegion(numbers.get(), 0, 3, read);
    EXPECT_EQ(read[1], 20);

    auto text = javaString(std::u16string(u"crit"));
    const jchar* chars = jenv.GetStringCritical(text.get(), nullptr);
    ASSERT_NE(chars, nullptr);
    EXPECT_EQ(chars[0], u'c');
    jenv.ReleaseStringCritical(text.get(), chars);
}

TEST_F(ThreadsafeJNIEnvTest, AJavaThreadEntersAndLeavesAMonitorAndALocalFrame) {
    auto lock = newObject("java/lang/Object");
    EXPECT_EQ(jenv.MonitorEnter(lock.get()), JNI_OK);
    EXPECT_EQ(jenv.MonitorExit(lock.get()), JNI_OK);
    EXPECT_EQ(jenv.PushLocalFrame(4), JNI_OK);
    EXPECT_EQ(jenv.PopLocalFrame(nullptr), nullptr);
}

// What these calls leave open would end unseen when the thread is detached
// (a monitor released, a region or frame dropped), so they never run on a
// thread that one of ours attached.
TEST_F(ThreadsafeJNIEnvTest, CallsThatLeaveSomethingOpenRefuseAThreadTheyWouldAttach) {
    JavaVM* vm = ThreadsafeJNIEnv::sJavaVM;
    auto lock = newObject("java/lang/Object");
    jobject sharedLock = env()->NewGlobalRef(lock.get());
    jobject sharedArray =
        env()->NewGlobalRef(LocalRef<jintArray>(env(), env()->NewIntArray(1)).get());
    jobject sharedText = env()->NewGlobalRef(javaString(std::u16string(u"t")).get());
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"MonitorEnter", [&] { jenv.MonitorEnter(sharedLock); }},
        {"GetPrimitiveArrayCritical",
         [&] { jenv.GetPrimitiveArrayCritical(static_cast<jarray>(sharedArray), nullptr); }},
        {"GetStringCritical",
         [&] { jenv.GetStringCritical(static_cast<jstring>(sharedText), nullptr); }},
        {"PushLocalFrame", [&] { jenv.PushLocalFrame(4); }},
    };
    for (const auto& c : cases) {
        for (bool scoped : {false, true}) {
            vestrel::BaseError* error = nullptr;
            jint after = 0;
            std::thread worker([&] {
                if (scoped) {
                    ThreadsafeJNIEnv::ScopedAttach scope;
                    error = thrownBy(c.call);
                } else {
                    error = thrownBy(c.call);
                }
                after = envState(vm);
            });
            worker.join();
            const std::string name = std::string(c.name) + (scoped ? " in a scope" : "");
            expectError(error,
                        {kGenericPackage, u"JNI_thread_not_attached",
                         vestrel::fromNarrow(c.name, vestrel::kEncodingAscii) +
                             u" needs a thread that the Java VM or its owner attached.",
                         vestrel::kSeverityError},
                        name);
            EXPECT_EQ(after, JNI_EDETACHED) << name;
        }
    }
    env()->DeleteGlobalRef(sharedLock);
    env()->DeleteGlobalRef(sharedArray);
    env()->DeleteGlobalRef(sharedText);
}

} // namespace
} // namespace orvane
