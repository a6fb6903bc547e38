#pragma once

#include "orvane/jni/javaenv/ThreadsafeJNIEnv.h"
#include "orvane/jnitesting/JvmTest.h"

namespace orvane::jnitesting {

// Fixture of tests that call Java through ThreadsafeJNIEnv: loading the
// service class runs Brewhall's load hook, which stores the VM. Needs a link
// to Brewhall.
class BrewhallTest : public JvmTest {
protected:
    void SetUp() override {
        JvmTest::SetUp();
        ASSERT_TRUE(callStaticVoid("com/vestrel/orvane/Brewhall", "load"));
        ASSERT_NE(ThreadsafeJNIEnv::sJavaVM, nullptr);
    }
};

} // namespace orvane::jnitesting
