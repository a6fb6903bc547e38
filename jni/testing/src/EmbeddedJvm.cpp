#include "orvane/jnitesting/EmbeddedJvm.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace orvane::jnitesting {
namespace {

std::mutex gOutputLock;
std::string gOutput;

// The VM prints its warnings (and -Xcheck:jni its findings) through this hook.
jint JNICALL captureOutput(FILE* stream, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    char buffer[4096];
    int length = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    if (length < 0) {
        return length;
    }
    {
        std::lock_guard lock(gOutputLock);
        gOutput.append(buffer, std::min<std::size_t>(length, sizeof buffer - 1));
    }
    return std::vfprintf(stream, format, args);
}

// The test's class path and library path come from ctest; a test binary run
// by hand without them would only see its classes missing, one by one.
std::string requiredVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        throw std::runtime_error(std::string(name) +
                                 " is not set: run the test through ctest, which sets it");
    }
    return value;
}

} // namespace

EmbeddedJvm& EmbeddedJvm::instance() {
    static EmbeddedJvm jvm;
    return jvm;
}

EmbeddedJvm::EmbeddedJvm() {
    std::string classPath = "-Djava.class.path=" + requiredVariable("ORVANE_TEST_CLASSPATH");
    std::string libraryPath = "-Djava.library.path=" + requiredVariable("ORVANE_TEST_LIBRARY_PATH");
    std::vector<JavaVMOption> options = {
        {const_cast<char*>("-Xcheck:jni"), nullptr},
        {const_cast<char*>("-Xrs"), nullptr},
        {const_cast<char*>("-Xmx128m"), nullptr},
        {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
        {classPath.data(), nullptr},
        {libraryPath.data(), nullptr},
        {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&captureOutput)},
    };
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
    args.ignoreUnrecognized = JNI_FALSE;
    void* env = nullptr;
    if (JNI_CreateJavaVM(&vm_, &env, &args) != JNI_OK) {
        throw std::runtime_error("the test Java VM did not start");
    }
    env_ = static_cast<JNIEnv*>(env);
}

std::string EmbeddedJvm::output() const {
    std::lock_guard lock(gOutputLock);
    return gOutput;
}

std::size_t EmbeddedJvm::outputSize() const {
    std::lock_guard lock(gOutputLock);
    return gOutput.size();
}

} // namespace orvane::jnitesting
