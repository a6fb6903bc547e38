#include "orvane/jni/adapters/JavaAdapter.h"

#include "AdapterTest.h"
#include "orvane/jni/adapters/JVector.h"
#include "vestrel/BaseError.h"

namespace orvane {
namespace {

class JavaAdapterTest : public AdapterTest {
protected:
    void SetUp() override {
        AdapterTest::SetUp();
        realVm = ThreadsafeJNIEnv::sJavaVM.load();
    }
    void TearDown() override {
        ThreadsafeJNIEnv::sJavaVM = realVm;
        AdapterTest::TearDown();
    }

    JavaVM* realVm = nullptr;
};

// The classes and methods adapters share are kept while one VM runs; one
// started after another must not get the references of the one that ended.
TEST_F(JavaAdapterTest, SharedClassesAreKeptForTheirVmAlone) {
    const jclass vector = JavaAdapter::sharedClass("java/util/Vector");
    EXPECT_EQ(JavaAdapter::sharedClass("java/util/Vector"), vector) << "kept while the VM runs";
    const jmethodID size = JavaAdapter::sharedMethodId("java/util/Vector", "size", "()I");
    EXPECT_EQ(JavaAdapter::sharedMethodId("java/util/Vector", "size", "()I"), size);

    // The runtime ends (nothing more can be looked up) and comes back.
    ThreadsafeJNIEnv::sJavaVM = nullptr;
    EXPECT_THROW(JavaAdapter::sharedClass("java/util/ArrayList"), vestrel::BaseError*);
    ThreadsafeJNIEnv::sJavaVM = realVm;
    EXPECT_EQ(JavaAdapter::sharedClass("java/util/Vector"), vector) << "the same VM again";

    // Another VM: the one VM a process can start here, reached by another
    // handle, stands in for it.
    JavaVM other = *realVm;
    ThreadsafeJNIEnv::sJavaVM = &other;
    const jclass again = JavaAdapter::sharedClass("java/util/Vector");
    EXPECT_NE(again, vector) << "looked up anew for another VM";
    EXPECT_TRUE(env()->IsSameObject(again, vector));
    JVector made;
    made.addElement(made.getObject());
    EXPECT_EQ(made.size(), 1) << "adapters work with what was looked up anew";
}

} // namespace
} // namespace orvane
