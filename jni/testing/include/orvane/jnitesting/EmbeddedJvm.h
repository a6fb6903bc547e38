#pragma once

#include <cstddef>
#include <jni.h>
#include <string>

namespace orvane::jnitesting {

// The one Java VM of a test process. It starts on first use with -Xcheck:jni,
// the class path from ORVANE_TEST_CLASSPATH and the native library path from
// ORVANE_TEST_LIBRARY_PATH (ctest sets both; without them it does not
// start), and lives until the process ends (a process can
// start only one VM). Everything the VM prints goes through a hook that keeps
// a copy, so tests can fail on JNI warnings.
class EmbeddedJvm {
public:
    static EmbeddedJvm& instance();

    EmbeddedJvm(const EmbeddedJvm&) = delete;
    EmbeddedJvm& operator=(const EmbeddedJvm&) = delete;

    JavaVM* vm() const { return vm_; }
    // The environment of the thread that started the VM (the test thread).
    JNIEnv* env() const { return env_; }

    // Everything the VM has printed so far.
    std::string output() const;
    std::size_t outputSize() const;

private:
    EmbeddedJvm();

    JavaVM* vm_ = nullptr;
    JNIEnv* env_ = nullptr;
};

} // namespace orvane::jnitesting
