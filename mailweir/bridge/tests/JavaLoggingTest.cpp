#include "BridgeTest.h"
#include "orvane/bridge/JCategory.h"
#include "orvane/bridge/LogErrorReporter.h"
#include "orvane/mailweir/Logger.h"
#include "orvane/mailweir/MailweirError.h"
#include "vestrel/LocalizedError.h"

#include <thread>

namespace orvane {
namespace {

class JavaLoggingTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        clearLog();
    }
    void TearDown() override {
        setLogSink({});
        BridgeTest::TearDown();
    }
    jint lookups() {
        auto type = findClass("org/apache/log4j/Category");
        jmethodID method = env()->GetStaticMethodID(type.get(), "lookups", "()I");
        jint count = env()->CallStaticIntMethod(type.get(), method);
        failedCall("lookups");
        return count;
    }
};

TEST_F(JavaLoggingTest, TheCategoryIsLookedUpOnTheFirstLineOnly) {
    JCategory category("first.use");
    EXPECT_EQ(lookups(), 0);
    category.debug(std::u16string_view(u"one \u65e5"));
    category.warn(std::string_view("two"));
    category.info(std::u16string_view(u"three"));
    category.error(std::u16string_view(u"four"));
    EXPECT_EQ(lookups(), 1);
    EXPECT_EQ(logLines(),
              (std::vector<std::u16string>{u"DEBUG first.use: one \u65e5", u"WARN first.use: two",
                                           u"INFO first.use: three", u"ERROR first.use: four"}));
}

TEST_F(JavaLoggingTest, CrawlerLinesReachTheirCategoryAndLongFormattedLinesAreCut) {
    installJavaLogSink();
    Logger logger("orvane::Mailweir");
    std::string long2000(2000, 'x');
    logger.debugf("%s", long2000.c_str());
    logger.warn(u"plain wide line");
    auto lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], u"DEBUG orvane::Mailweir: " + std::u16string(1023, u'x'));
    EXPECT_EQ(lines[1], u"WARN orvane::Mailweir: plain wide line");
}

TEST_F(JavaLoggingTest, AThreadTheVmHasNotSeenLogsAndLeavesDetached) {
    installJavaLogSink();
    std::thread notifier([] {
        Logger("com.vestrel.outlook.OutlookAgent").info(u"from the store's thread");
        JNIEnv* attached = nullptr;
        // The line's scope detached the thread again.
        EXPECT_EQ(ThreadsafeJNIEnv::sJavaVM.load()->GetEnv(reinterpret_cast<void**>(&attached),
                                                           JNI_VERSION_1_8),
                  JNI_EDETACHED);
    });
    notifier.join();
    EXPECT_EQ(logLines(), std::vector<std::u16string>{
                              u"INFO com.vestrel.outlook.OutlookAgent: from the store's thread"});
}

TEST_F(JavaLoggingTest, ReportedErrorsAreWrittenOnceEachCauseAfterIts) {
    installJavaLogSink();
    LogErrorReporter reporter("ExceptionLog");
    vestrel::BaseErrorReporter* before = vestrel::getErrorReporter();
    vestrel::setErrorReporter(&reporter);

    auto* cause = new MailweirError(errCannotOpenMessage);
    MAPIError* error = newMAPIError(-2147221233, errBadMessage, u"IsMessageRead");
    error->setPreviousError(cause);
    error->report();
    error->report();
    vestrel::setErrorReporter(before);

    auto lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    const std::u16string& own = lines[0];
    EXPECT_EQ(own.find(u"ERROR ExceptionLog: ----- C++ Error: "), 0u);
    EXPECT_NE(own.find(u"\nPackage: vestrel.com.orvane.OutlookAgent\nID: errBadMessage\n"
                       u"Severity:3\nMapiErrorCode => \"-2147221233\",\nMapiObjectName => "
                       u"\"IsMessageRead\",\nFILE => "),
              std::u16string::npos)
        << std::string(own.begin(), own.end());
    EXPECT_EQ(own.substr(own.size() - 20), u"\n----- End C++ Error");
    EXPECT_NE(lines[1].find(u"ID: errCannotOpenMessage\nSeverity:3\n\n----- End C++ Error"),
              std::u16string::npos);
    EXPECT_TRUE(cause->isReported());
}

} // namespace
} // namespace orvane
