#include "BridgeTest.h"
#include "orvane/bridge/JEntourageAgentStatus.h"
#include "orvane/bridge/JOutlookAgentStatus.h"
#include "orvane/bridge/JStatus.h"
#include "orvane/bridge/StatusProfile.h"
#include "orvane/bridge/StatusSender.h"
#include "orvane/jni/adapters/JavaLocalRef.h"

#include <memory>

namespace orvane {
namespace {

using jnitesting::LocalRef;

class StatusTest : public BridgeTest {
protected:
    // The members of a Status object, as text ("null" for unset ones).
    struct Shown {
        std::u16string url, taskId, taskName, label, name, max, cur, remaining, elapsed, cancelable;
        bool operator==(const Shown&) const = default;
    };
    Shown show(jobject status) {
        return {shown(callObject(status, "getAgentUrl", "()Ljava/lang/String;").get()),
                shown(callObject(status, "getTaskId", "()Ljava/lang/String;").get()),
                shown(callObject(status, "getTaskName", "()Ljava/lang/String;").get()),
                shown(callObject(status, "getItemLabel", "()Ljava/lang/String;").get()),
                shown(callObject(status, "getItemName", "()Ljava/lang/String;").get()),
                boxed(status, "getMaxItemCount", "()Ljava/lang/Integer;"),
                boxed(status, "getCurItemCount", "()Ljava/lang/Integer;"),
                boxed(status, "getTimeRemaining", "()Ljava/lang/Long;"),
                boxed(status, "getElapsedTime", "()Ljava/lang/Long;"),
                boxed(status, "getCancelable", "()Ljava/lang/Boolean;")};
    }

    LocalRef<jobject> statusAt(jobject agent, int index) {
        jmethodID at = methodOf(agent, "statusAt", "(I)Lcom/vestrel/agent/Status;");
        LocalRef<jobject> status(env(), env()->CallObjectMethod(agent, at, index));
        failedCall("statusAt");
        return status;
    }

    // A crawl's progress; a negative remaining time is no estimate.
    static CrawlStatus progress(std::u16string label, std::u16string name, std::int64_t maximum,
                                std::int64_t current, std::int64_t elapsed,
                                std::int64_t remaining) {
        CrawlStatus status;
        status.itemLabel = std::move(label);
        status.itemName = std::move(name);
        status.maximum = maximum;
        status.current = current;
        status.elapsedSeconds = elapsed;
        status.timeRemainingSeconds = remaining;
        return status;
    }
};

TEST_F(StatusTest, EveryStatusAdapterHoldsAPlainStatus) {
    std::unique_ptr<JStatus> adapters[] = {std::make_unique<JStatus>(),
                                           std::make_unique<JOutlookAgentStatus>(),
                                           std::make_unique<JEntourageAgentStatus>()};
    for (const auto& status : adapters) {
        EXPECT_EQ(className(status->getObject()), "com.vestrel.agent.Status");
    }
}

TEST_F(StatusTest, RecordsFillStatusesByProfile) {
    auto record = [](std::initializer_list<std::pair<const char16_t*, std::int64_t>> counts,
                     bool withTexts) {
        TaskStatus status;
        for (const auto& [key, value] : counts) {
            vestrel::PropertyValue v;
            v.setName(key);
            v.setInt64(value);
            status.append(v);
        }
        if (withTexts) {
            status.setString(u"TaskId", u"troll");
            status.setString(u"TaskName", u"Gathering email");
            status.setString(u"ItemLabel", u"Examining Folder: ");
            status.setString(u"ItemName", u"Inbox");
            vestrel::PropertyValue cancel;
            cancel.setName(u"Cancelable");
            cancel.setBool(true);
            status.append(cancel);
        }
        return status;
    };
    TaskStatus stringRemaining;
    stringRemaining.setString(u"TimeRemaining", u"soon");

    struct Case {
        const char* what;
        TaskStatus record;
        StatusProfile profile;
        Shown expected;
    };
    const std::u16string n = u"null";
    const Case cases[] = {
        {"update caps the current count",
         record({{u"CurItemCount", 120}, {u"MaxItemCount", 100}}, false),
         StatusProfile::update,
         {u"agent:a", n, n, n, n, u"100", u"100", n, n, n}},
        {"update below the maximum",
         record({{u"CurItemCount", 40}, {u"MaxItemCount", 100}}, false),
         StatusProfile::update,
         {u"agent:a", n, n, n, n, u"100", u"40", n, n, n}},
        {"update without a maximum",
         record({{u"CurItemCount", 40}}, false),
         StatusProfile::update,
         {u"agent:a", n, n, n, n, n, u"-1", n, n, n}},
        {"add copies counts unchanged",
         record({{u"CurItemCount", 120}, {u"MaxItemCount", 100}, {u"ElapsedTime", 7}}, true),
         StatusProfile::add,
         {u"agent:a", u"troll", u"Gathering email", u"Examining Folder: ", u"Inbox", u"100", u"120",
          n, u"7", u"true"}},
        {"a mistyped member is present and reads -1",
         stringRemaining,
         StatusProfile::update,
         {u"agent:a", n, n, n, n, n, n, u"-1", n, n}},
        {"delete copies the task only",
         record({{u"CurItemCount", 1}, {u"MaxItemCount", 2}, {u"TimeRemaining", 3}}, true),
         StatusProfile::remove,
         {u"agent:a", u"troll", u"Gathering email", n, n, n, n, n, n, n}},
        {"a maximum beyond 32 bits is cut",
         record({{u"MaxItemCount", 0x100000005LL}}, false),
         StatusProfile::add,
         {u"agent:a", n, n, n, n, u"5", n, n, n, n}},
    };
    auto url = javaString(std::string("agent:a"));
    for (const auto& c : cases) {
        JEntourageAgentStatus status;
        fillStatus(status, url.get(), c.record, c.profile);
        EXPECT_TRUE(show(status.getObject()) == c.expected) << c.what;
    }
}

TEST_F(StatusTest, SendStatusReportsProgressToTheAgent) {
    auto agent = newObject("com/vestrel/testing/StatusAgent");
    setIntField(agent.get(), "answer", 2);
    // The current count beyond the maximum is the maximum too; without the
    // remaining flag TimeRemaining keeps the Status's own default.
    EXPECT_EQ(sendStatus(agent.get(), progress(u"Examining Folder: ", u"Inbox", 10, 12, 3, -1)), 2);
    EXPECT_EQ(sendStatus(agent.get(), progress(u"", u"", 100, 0, 0, 45)), 2);
    // Counts beyond 32 bits: the maximum keeps its low 32 bits, the others
    // are held at the largest 32-bit value.
    EXPECT_EQ(sendStatus(agent.get(), progress(u"", u"", 0x100000007LL, 3, 1LL << 33, 1LL << 34)),
              2);
    ASSERT_EQ(callInt(agent.get(), "statusCount", "()I"), 3);
    auto first = statusAt(agent.get(), 0);
    EXPECT_EQ(className(first.get()), "com.vestrel.agent.Status");
    EXPECT_TRUE(show(first.get()) ==
                (Shown{u"agent:outlook", u"troll", u"null", u"Examining Folder: ", u"Inbox", u"12",
                       u"12", u"null", u"3", u"null"}));
    auto second = statusAt(agent.get(), 1);
    EXPECT_TRUE(show(second.get()) == (Shown{u"agent:outlook", u"troll", u"null", u"", u"", u"100",
                                             u"0", u"45", u"0", u"null"}));
    auto third = statusAt(agent.get(), 2);
    EXPECT_TRUE(show(third.get()) == (Shown{u"agent:outlook", u"troll", u"null", u"", u"", u"7",
                                            u"3", u"2147483647", u"2147483647", u"null"}));
}

TEST_F(StatusTest, AnAgentWithoutUpdateStatusEndsTheSendWithAnError) {
    auto agent = newObject("com/vestrel/testing/SilentAgent");
    vestrel::BaseError* thrown = nullptr;
    try {
        sendStatus(agent.get(), progress(u"", u"", 1, 0, 0, -1));
    } catch (vestrel::BaseError* error) {
        thrown = error;
    }
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(thrown->getId(), u"JNI_generic_Java_exception_caught");
}

TEST_F(StatusTest, AJavaExceptionInUpdateStatusLeavesAsAnError) {
    auto agent = newObject("com/vestrel/testing/StatusAgent");
    jfieldID fail =
        env()->GetFieldID(findClass("com/vestrel/testing/StatusAgent").get(), "failUpdates", "Z");
    env()->SetBooleanField(agent.get(), fail, JNI_TRUE);
    EXPECT_THROW(sendStatus(agent.get(), progress(u"", u"", 1, 0, 0, -1)), vestrel::BaseError*);
}

} // namespace
} // namespace orvane
