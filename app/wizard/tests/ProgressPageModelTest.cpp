#include "FakeServer.h"
#include "orvane/wizard/WizardSheetModel.h"
#include "vestrel/ReleasePool.h"

#include <gtest/gtest.h>

namespace orvane::wizard {
namespace {

using testing::FakeServer;
using testing::ScriptedHost;
using testing::statuses;
using testing::Task;

class ProgressTest : public ::testing::Test {
protected:
    ProgressTest() { page.activate(); }
    // Runs one poll per list.
    void pollEach(std::initializer_list<TaskStatusList> lists) {
        for (const TaskStatusList& list : lists) {
            server->script = {list};
            page.poll();
        }
    }

    vestrel::ReleasePool pool;
    vestrel::Ref<FakeServer> server = vestrel::Ref<FakeServer>::adopt(new FakeServer);
    ScriptedHost host;
    WizardSheetModel sheet{host, server.get(), true};
    ProgressPageModel& page = sheet.progressPage();
};

TEST_F(ProgressTest, ActivationStartsBothAgents) {
    EXPECT_EQ(server->taskCalls,
              (std::vector<std::u16string>{u"agent:files/troll=1", u"agent:outlook/troll=1"}));
    EXPECT_EQ(page.buttons(), kNoButtons);
    EXPECT_FALSE(page.cancelEnabled());
}

TEST_F(ProgressTest, RowsPercentagesAndSummary) {
    pollEach({statuses({{.cur = 10, .max = 100, .remaining = 120},
                        {.url = testing::kFilesUrl, .cur = 30, .max = 60, .remaining = 7260}})});
    ASSERT_EQ(page.tasks().size(), 2u);
    EXPECT_TRUE(page.gathering());
    EXPECT_EQ(page.tasks()[0].percent(), 10);
    EXPECT_EQ(page.tasks()[1].barPercent, 50);
    EXPECT_EQ(page.tasks()[0].remainingText, u"2 min");
    EXPECT_EQ(page.tasks()[0].actionText, u"Item: x");
    EXPECT_EQ(page.summaryText(), u"Completed: 30%, estimated remaining time: 2 hours 1 min");
    EXPECT_EQ(page.overallPercent(), 30);
    EXPECT_TRUE(page.stopEnabled());

    // A negative remaining time drops the estimate; a new task at 0 percent
    // does not pull the overall percentage down.
    pollEach({statuses({{.cur = 10, .max = 100, .remaining = -1},
                        {.url = testing::kFilesUrl, .cur = 30, .max = 60, .remaining = 10},
                        {.id = u"other", .cur = 0, .max = 100}})});
    EXPECT_EQ(page.summaryText(), u"Completed: 30%");
    EXPECT_EQ(page.overallPercent(), 30);
}

TEST_F(ProgressTest, OddCountsStayWithinZeroAndHundred) {
    const struct {
        std::int64_t cur;
        std::int64_t max;
        int percent;
    } cases[] = {
        {-1, 100, 0}, {5, 0, 0}, {5, -3, 0}, {150, 100, 100}, {2000000000, 2100000000, 95},
    };
    for (const auto& c : cases) {
        page.activate();
        pollEach({statuses({{.cur = c.cur, .max = c.max}})});
        ASSERT_EQ(page.tasks().size(), 1u);
        EXPECT_EQ(page.tasks()[0].percent(), c.percent) << c.cur << "/" << c.max;
        EXPECT_GE(page.overallPercent(), 0);
        EXPECT_LE(page.overallPercent(), 100);
    }
}

// Nothing is said done while a running task has gathered nothing: a file
// task done while the mail task has not brought a message (whether its
// messages are counted yet or not) is not half of the gathering.
TEST_F(ProgressTest, NothingIsDoneBeforeEveryTaskHasGatheredSomething) {
    const struct {
        const char* name;
        TaskStatusList tasks;
        std::u16string summary;
        int overall;
    } cases[] = {
        {"mail not counted",
         statuses({{.cur = 0, .max = 0}, {.url = testing::kFilesUrl, .cur = 60, .max = 60}}),
         u"Starting...", 0},
        {"mail counted, none in",
         statuses({{.cur = 0, .max = 5000, .remaining = 600},
                   {.url = testing::kFilesUrl, .cur = 60, .max = 60}}),
         u"Starting...", 0},
        {"files at half",
         statuses({{.cur = 0, .max = 0}, {.url = testing::kFilesUrl, .cur = 30, .max = 60}}),
         u"Starting...", 0},
        {"one message in",
         statuses({{.cur = 100, .max = 5000}, {.url = testing::kFilesUrl, .cur = 30, .max = 60}}),
         u"Completed: 26%", 26},
    };
    for (const auto& c : cases) {
        page.activate();
        pollEach({c.tasks});
        EXPECT_EQ(page.summaryText(), c.summary) << c.name;
        EXPECT_EQ(page.overallPercent(), c.overall) << c.name;
    }
}

TEST_F(ProgressTest, AJumpCompletesForOnePoll) {
    pollEach({statuses({{.cur = 5}}), statuses({{.cur = 97}})});
    EXPECT_EQ(page.tasks()[0].state, TaskState::kCompleted);
    EXPECT_EQ(page.tasks()[0].remainingText, u"Completed");
    pollEach({statuses({{.cur = 98}})});
    EXPECT_EQ(page.tasks()[0].state, TaskState::kRunning);
}

TEST_F(ProgressTest, EmptyListAfterGatheringShowsCompletion) {
    int broughtBack = 0;
    sheet.onBringBack = [&] { ++broughtBack; };
    pollEach({statuses({{.cur = 5}, {.id = u"b", .cur = 5}}), statuses({{.cur = 6}})});
    // The task no longer listed is complete.
    EXPECT_EQ(page.tasks()[1].state, TaskState::kCompleted);
    EXPECT_EQ(page.tasks()[1].curItemCount, page.tasks()[1].maxItemCount);
    pollEach({TaskStatusList{}});
    EXPECT_FALSE(page.gathering());
    EXPECT_TRUE(page.finished());
    EXPECT_EQ(page.tasks()[0].state, TaskState::kCompleted);
    EXPECT_EQ(page.summaryText(), u"Operation complete, click the next button below to proceed.");
    EXPECT_EQ(page.overallPercent(), 100);
    EXPECT_EQ(page.buttons(), kBackButton | kNextButton);
    EXPECT_TRUE(page.cancelEnabled());
    EXPECT_FALSE(page.stopEnabled());
    EXPECT_EQ(broughtBack, 1);
}

TEST_F(ProgressTest, AgentsReportingCompletionWithoutTasks) {
    pollEach({TaskStatusList{}});
    EXPECT_FALSE(page.finished());
    server->setFlag(testing::kMailUrl, u"TrollComplete", true);
    pollEach({TaskStatusList{}});
    EXPECT_FALSE(page.finished());
    server->setFlag(testing::kFilesUrl, u"TrollComplete", true);
    pollEach({TaskStatusList{}, TaskStatusList{}});
    EXPECT_TRUE(page.finished());
    EXPECT_TRUE(page.tasks().empty());
}

TEST_F(ProgressTest, StopAbortsEveryTaskAndReturnsToFolders) {
    int shown = 0;
    sheet.onShowFolders = [&] { ++shown; };
    pollEach({statuses({{.cur = 5}, {.url = testing::kFilesUrl, .cur = 5}})});
    server->taskCalls.clear();
    page.stop();
    EXPECT_EQ(server->taskCalls,
              (std::vector<std::u16string>{u"agent:outlook/troll=2", u"agent:files/troll=2"}));
    EXPECT_EQ(page.tasks()[0].state, TaskState::kAborted);
    EXPECT_EQ(page.tasks()[0].remainingText, u"Aborted");
    EXPECT_EQ(shown, 1);

    // A failure is reported and the other tasks are still stopped.
    server->failing.insert(u"taskstate");
    server->taskCalls.clear();
    page.stop();
    EXPECT_EQ(server->taskCalls.size(), 2u);
    EXPECT_EQ(host.reports, (std::vector<std::u16string>{u"Error_32856", u"Error_32856"}));
}

TEST_F(ProgressTest, TaskErrorsAreReportedOncePerTaskAndError) {
    const TaskStatusList failing =
        statuses({{.cur = 5, .errorId = u"diskFull"}, {.id = u"b", .cur = 5, .errorId = u"oops"}});
    pollEach({failing, failing, failing});
    EXPECT_EQ(host.reports, (std::vector<std::u16string>{u"Error_32864", u"Error_32825"}));
    EXPECT_FALSE(sheet.ended());
    // A new activation reports again.
    page.activate();
    pollEach({failing});
    EXPECT_EQ(host.reports.size(), 4u);
}

TEST_F(ProgressTest, FatalTaskErrorStopsAndFails) {
    pollEach({statuses({{.cur = 5, .errorId = u"broken", .severity = 4}})});
    EXPECT_EQ(sheet.result(), WizardResult::kFailed);
    EXPECT_TRUE(sheet.cancelled());
}

TEST_F(ProgressTest, StatusFailures) {
    server->statusFails = true;
    // Alive: one report that stays open for the activation.
    page.poll();
    page.poll();
    // Not alive: once per activation, not every second.
    page.activate();
    server->alive = false;
    page.poll();
    page.poll();
    EXPECT_EQ(host.reports, (std::vector<std::u16string>{u"Error_32825", u"Error_32828"}));
}

// A report is modal: the timer goes on and polls again inside it.
TEST_F(ProgressTest, NestedPollDuringAReport) {
    int nested = 0;
    host.onReport = [&] {
        if (nested++ < 3) {
            server->script = {statuses({{.cur = 5, .errorId = u"x"}, {.id = u"new", .cur = 1}})};
            page.poll();
        }
    };
    pollEach({statuses({{.cur = 5, .errorId = u"x"}, {.id = u"other", .cur = 1}})});
    EXPECT_EQ(host.reports.size(), 1u);
    EXPECT_FALSE(sheet.ended());
    EXPECT_LE(page.tasks().size(), 3u);
}

TEST_F(ProgressTest, WithoutServerNothingHappens) {
    sheet.setProxy(nullptr);
    page.poll();
    page.stop();
    EXPECT_TRUE(host.reports.empty());
}

} // namespace
} // namespace orvane::wizard
