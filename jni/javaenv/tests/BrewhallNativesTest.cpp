#include "orvane/jni/HostFacts.h"
#include "orvane/jnitesting/JvmTest.h"

namespace orvane {
namespace {

using jnitesting::LocalRef;

class BrewhallNativesTest : public jnitesting::JvmTest {};

TEST_F(BrewhallNativesTest, ServiceNativesReportThisProcessAndHost) {
    auto service = newObject("com/vestrel/orvane/Brewhall");
    LocalRef<jclass> type(env(), env()->GetObjectClass(service.get()));

    jmethodID processSize = env()->GetMethodID(type.get(), "getProcessSize", "()J");
    ASSERT_FALSE(failedCall("GetMethodID"));
    EXPECT_GT(env()->CallLongMethod(service.get(), processSize), 0);
    ASSERT_FALSE(failedCall("getProcessSize"));

    auto text = callObject(service.get(), "getIpAddresses", "()Ljava/lang/String;");
    ASSERT_TRUE(text);
    std::string expected =
        jni::joinAddresses(jni::reportableAddresses(jni::hostInterfaceAddresses()));
    EXPECT_EQ(this->text(static_cast<jstring>(text.get())),
              std::u16string(expected.begin(), expected.end()));
}

} // namespace
} // namespace orvane
