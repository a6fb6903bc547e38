#include "MailAgentTest.h"
#include "orvane/mailweir/MAPIMessage.h"
#include "orvane/mailweir/Mailweir.h"

#include <orvane/bridge/LogErrorReporter.h>
#include <orvane/platform/mapi/IMAPISession.h>

namespace orvane {
namespace {

class CrawlNativesTest : public MailAgentTest {
protected:
    void initMAPI() { Java_com_vestrel_outlook_OutlookAgent_initMAPI(env(), agent.get()); }
    void deinitMAPI() { Java_com_vestrel_outlook_OutlookAgent_deinitMAPI(env(), agent.get()); }
    void initTroll(jobject receiver, bool quiet) {
        Java_com_vestrel_outlook_OutlookAgent_initTroll(env(), receiver,
                                                        quiet ? JNI_TRUE : JNI_FALSE);
    }
    bool addMoreMessages(jobject receiver) {
        return Java_com_vestrel_outlook_OutlookAgent_addMoreMessages(env(), receiver) == JNI_TRUE;
    }
    void deinitTroll() { Java_com_vestrel_outlook_OutlookAgent_deinitTroll(env(), agent.get()); }
};

TEST_F(CrawlNativesTest, AStepBeforeInitTrollDoesNothing) {
    fill(*inbox, 3);
    chooseFolders({u"Mailbox/Inbox"});
    initMAPI();
    ASSERT_EQ(thrown(), u"");
    EXPECT_FALSE(addMoreMessages(agent.get()));
    EXPECT_EQ(thrown(), u"");
    EXPECT_EQ(statusCount(agent.get()), 0);
    EXPECT_TRUE(proxy->mails().empty());
}

TEST_F(CrawlNativesTest, InitTrollSendsTheFirstStatusUnlessQuiet) {
    fill(*inbox, 20);
    chooseFolders({u"Mailbox/Inbox"});
    initMAPI();
    for (bool quiet : {true, false}) {
        auto receiver = newObject("com/vestrel/testing/StatusAgent");
        initTroll(receiver.get(), quiet);
        ASSERT_EQ(thrown(), u"") << "quiet " << quiet;
        if (quiet) {
            EXPECT_EQ(statusCount(receiver.get()), 0);
        } else {
            // The folder's count as it was counted, then the first status.
            ASSERT_EQ(statusCount(receiver.get()), 2);
            auto counted = statusAt(receiver.get(), 0);
            EXPECT_EQ(boxed(counted.get(), "getMaxItemCount", "()Ljava/lang/Integer;"), u"20");
            EXPECT_EQ(boxed(counted.get(), "getTimeRemaining", "()Ljava/lang/Long;"), u"null");
            auto first = statusAt(receiver.get(), 1);
            EXPECT_EQ(stringOf(first.get(), "getTaskId"), u"troll");
            EXPECT_EQ(stringOf(first.get(), "getItemLabel"), u"");
            EXPECT_EQ(stringOf(first.get(), "getItemName"), u"");
            EXPECT_EQ(boxed(first.get(), "getCurItemCount", "()Ljava/lang/Integer;"), u"0");
            // The estimate: what sampling the folder left.
            EXPECT_EQ(boxed(first.get(), "getMaxItemCount", "()Ljava/lang/Integer;"), u"15");
            EXPECT_NE(boxed(first.get(), "getTimeRemaining", "()Ljava/lang/Long;"), u"null");
        }
        deinitTroll();
        ASSERT_EQ(thrown(), u"");
    }
}

TEST_F(CrawlNativesTest, ACrawlRunsInStepsUntilDoneAndRecordsTheNewestTime) {
    fill(*inbox, 150);
    chooseFolders({u"Mailbox/Inbox"});
    initMAPI();
    initTroll(agent.get(), false);
    ASSERT_EQ(thrown(), u"");
    int steps = 0;
    while (addMoreMessages(agent.get()) && steps < 100) {
        ++steps;
    }
    ASSERT_EQ(thrown(), u"");
    EXPECT_EQ(proxy->mails().size(), 150u);
    const int sent = statusCount(agent.get());
    ASSERT_GT(sent, 2);
    auto step = statusAt(agent.get(), 2);
    EXPECT_EQ(stringOf(step.get(), "getItemLabel"), u"Examining Folder: ");
    EXPECT_EQ(stringOf(step.get(), "getItemName"), u"Inbox");
    // The steps count what sampling left: 150 less its five.
    auto last = statusAt(agent.get(), sent - 1);
    EXPECT_EQ(boxed(last.get(), "getCurItemCount", "()Ljava/lang/Integer;"), u"145");
    EXPECT_EQ(boxed(last.get(), "getMaxItemCount", "()Ljava/lang/Integer;"), u"145");
    deinitTroll();

    Java_com_vestrel_outlook_OutlookAgent_updateTimestampOfFolders(env(), agent.get());
    ASSERT_EQ(thrown(), u"");
    auto records = decodeFolderRecords(proxy->property(u"TrollFolders"));
    ASSERT_EQ(records.size(), 1u);
    vestrel::DateTime newest;
    ASSERT_EQ(fileTimeToLocalDate(platform::mapi::fileTimeFromUnixSeconds(1700000149), newest),
              nullptr);
    EXPECT_EQ(records[0].date, newest);
}

TEST_F(CrawlNativesTest, AnAgentThatAnswersStopEndsTheCrawl) {
    fill(*inbox, 250);
    chooseFolders({u"Mailbox/Inbox"});
    initMAPI();
    initTroll(agent.get(), false);
    setIntField(agent.get(), "answer", 2);
    EXPECT_FALSE(addMoreMessages(agent.get()));
    EXPECT_EQ(thrown(), u"");
    EXPECT_LT(proxy->mails().size(), 250u);
}

TEST_F(CrawlNativesTest, AFailedInitTrollIsOneExceptionAndNoStatus) {
    struct Row {
        const char* what;
        bool chooseInbox;
        const char* agentClass;
        bool failUpdates;
        std::u16string expected;
    };
    const Row rows[] = {
        {"no folders chosen", false, "com/vestrel/testing/StatusAgent", false,
         u"vestrel.com.orvane.OutlookAgent errFolderListEmpty"},
        // The status has nowhere to go, or is refused by a Java exception.
        {"an agent without updateStatus", true, "com/vestrel/testing/SilentAgent", false,
         u"com.vestrel.orvane.ThreadsafeJNIEnv JNI_generic_Java_exception_caught"},
        {"an agent whose updateStatus throws", true, "com/vestrel/testing/StatusAgent", true,
         u"com.vestrel.orvane.ThreadsafeJNIEnv JNI_generic_Java_exception_caught"},
    };
    fill(*inbox, 2);
    initMAPI();
    for (const Row& row : rows) {
        proxy->setProperty(u"TrollFolders", u"");
        if (row.chooseInbox) {
            chooseFolders({u"Mailbox/Inbox"});
        }
        auto receiver = newObject(row.agentClass);
        if (row.failUpdates) {
            jfieldID fail = env()->GetFieldID(findClass(row.agentClass).get(), "failUpdates", "Z");
            env()->SetBooleanField(receiver.get(), fail, JNI_TRUE);
        }
        initTroll(receiver.get(), false);
        EXPECT_EQ(thrown(), row.expected) << row.what;
        if (!row.failUpdates && std::string(row.agentClass).ends_with("StatusAgent")) {
            EXPECT_EQ(statusCount(receiver.get()), 0) << row.what;
        }
        deinitTroll();
        EXPECT_EQ(thrown(), u"") << row.what;
    }
}

TEST_F(CrawlNativesTest, MapiStaysUpUntilTheLastDeinitAndTheLatestReporterIsInForce) {
    initMAPI();
    vestrel::BaseErrorReporter other;
    vestrel::setErrorReporter(&other);
    initMAPI();
    ASSERT_EQ(thrown(), u"");
    vestrel::BaseErrorReporter* inForce = vestrel::getErrorReporter();
    EXPECT_NE(inForce, &other);
    EXPECT_NE(dynamic_cast<LogErrorReporter*>(inForce), nullptr);

    deinitMAPI();
    EXPECT_EQ(thrown(), u"");
    EXPECT_TRUE(MAPISessionManager::isMAPIInitialized());
    EXPECT_EQ(Mailweir::userCount(), 1);
    deinitMAPI();
    EXPECT_FALSE(MAPISessionManager::isMAPIInitialized());
    vestrel::setErrorReporter(nullptr);
}

TEST_F(CrawlNativesTest, DeinitSessionEndsTheSessionAndIsQuietWithoutOne) {
    auto hasSession = [] {
        platform::mapi::IMAPISession* session = nullptr;
        MAPISessionManager::getSession(session);
        return session != nullptr;
    };
    initMAPI();
    Java_com_vestrel_outlook_OutlookAgent_deinitSession(env(), agent.get());
    EXPECT_EQ(thrown(), u"") << "no session yet";
    ASSERT_EQ(Mailweir::startSession(), nullptr);
    ASSERT_TRUE(hasSession());
    Java_com_vestrel_outlook_OutlookAgent_deinitSession(env(), agent.get());
    EXPECT_EQ(thrown(), u"");
    EXPECT_FALSE(hasSession());
}

} // namespace
} // namespace orvane
