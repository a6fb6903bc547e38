#include "BridgeTest.h"
#include "orvane/mailweir/MAPISessionManager.h"

#include <orvane/platform/mapi/MemoryProvider.h>

extern "C" {
jstring Java_com_vestrel_outlook_OutlookAgent_getPropertyFromAgent(JNIEnv*, jobject, jstring);
jint Java_com_vestrel_outlook_OutlookAgent_threadIdle(JNIEnv*, jobject);
}

namespace orvane {
namespace {

using jnitesting::LocalRef;
using platform::mapi::memory::MemoryProvider;

// The natives are called as the VM calls them, on the test's mail store.
class MailweirNativesTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        provider = std::make_shared<MemoryProvider>();
        provider->addProfile("Home");
        provider->addProfile("Work", true);
        platform::mapi::installProvider(provider);
    }
    void TearDown() override {
        MAPISessionManager::uninitialize();
        platform::mapi::installProvider(nullptr);
        BridgeTest::TearDown();
    }

    // The answer, or the package and id of the one exception it threw.
    std::u16string property(const std::u16string& name) {
        auto argument = javaString(name);
        LocalRef<jstring> answer(
            env(), Java_com_vestrel_outlook_OutlookAgent_getPropertyFromAgent(env(), nullptr,
                                                                              argument.get()));
        auto thrown = takeException();
        if (thrown) {
            EXPECT_FALSE(answer) << "an answer beside the exception";
            EXPECT_FALSE(env()->ExceptionCheck()) << "a second exception";
            return u"thrown " + stringOf(thrown.get(), "getPackage") + u" " +
                   stringOf(thrown.get(), "getID");
        }
        return text(answer.get());
    }

    std::shared_ptr<MemoryProvider> provider;
};

TEST_F(MailweirNativesTest, PropertiesFromTheMailStore) {
    ASSERT_EQ(MAPISessionManager::initialize(u""), nullptr);
    ASSERT_EQ(MAPISessionManager::logon(), nullptr);
    const std::pair<std::u16string, std::u16string> rows[] = {
        {u"Profiles", u"Home;Work"},
        {u"DefaultProfile", u"Work"},
        {u"ActiveProfile", u"Work"},
        // Names are compared exactly.
        {u"profiles", u"thrown vestrel.com.orvane.OutlookAgent errJNIunknownProperty"},
        {u"", u"thrown vestrel.com.orvane.OutlookAgent errJNIunknownProperty"},
    };
    for (const auto& [name, expected] : rows) {
        EXPECT_EQ(property(name), expected) << std::string(name.begin(), name.end());
    }
}

TEST_F(MailweirNativesTest, AFailingLookupIsOneExceptionAndNoAnswer) {
    // Without a session there are no stores to list folders of.
    std::u16string answer = property(u"FoldersOf:");
    EXPECT_EQ(answer.rfind(u"thrown vestrel.com.orvane.OutlookAgent ", 0), 0u)
        << std::string(answer.begin(), answer.end());
}

TEST_F(MailweirNativesTest, NoMessageForTheDesktopWindowIsEverQueued) {
    EXPECT_EQ(Java_com_vestrel_outlook_OutlookAgent_threadIdle(env(), nullptr), 0);
}

} // namespace
} // namespace orvane
