#include "orvane/app/DMUI_CErrorReporter.h"

#include "orvane/app/DMUI_CError.h"
#include "orvane/app/ErrorDialogText.h"
#include "orvane/app/ErrorDisplay.h"
#include "orvane/app/ErrorQueue.h"
#include "orvane/app/ErrorSink.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <vestrel/ReleasePool.h>

namespace orvane::app {
namespace {

using vestrel::BaseError;

struct RecordingDisplay : ErrorDisplay {
    void showError(BaseError* error) override {
        shown.push_back(error->getId());
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::u16string> shown;
    std::vector<std::thread::id> threads;
};

// The main window's side: a queue and a count of posted 1028 messages that
// the "window thread" (the test's own thread) waits for.
struct QueueSink : ErrorSink {
    void queueError(BaseError* error) override { queue.queueError(error); }
    void postErrorQueued() override {
        std::lock_guard guard(lock);
        ++posted;
        arrived.notify_all();
    }
    void waitForPosts(int count) {
        std::unique_lock guard(lock);
        ASSERT_TRUE(
            arrived.wait_for(guard, std::chrono::seconds(20), [&] { return posted >= count; }));
    }
    // The window's handler of 1028: the newest queued error, reported again.
    void handleQueuedError() {
        auto error = queue.takeNewest();
        ASSERT_TRUE(error);
        error->report();
    }

    ErrorQueue queue;
    std::mutex lock;
    std::condition_variable arrived;
    int posted = 0;
};

class DMUI_CErrorReporterTest : public ::testing::Test {
protected:
    DMUI_CErrorReporterTest() { vestrel::setErrorReporter(&reporter); }
    ~DMUI_CErrorReporterTest() override {
        DMUI_CErrorReporter::setDeferDisplay(false, nullptr);
        vestrel::setErrorReporter(nullptr);
    }

    static BaseError* error(int stringId, vestrel::Severity severity = vestrel::kSeverityError) {
        auto* e = new DMUI_CError(stringId);
        e->setSeverity(severity);
        return e;
    }

    vestrel::ReleasePool pool;
    RecordingDisplay display;
    DMUI_CErrorReporter reporter{display};
    QueueSink sink;
};

TEST_F(DMUI_CErrorReporterTest, ErrorIsBuiltFromTheProgramsStringTable) {
    auto* cause = new vestrel::BaseError(u"com.example", u"inner");
    auto* e = new DMUI_CError(32828, cause);
    EXPECT_EQ(e->getPackage(), u"com.vestrel.orvane.legend.windows");
    EXPECT_EQ(e->getId(), u"Error_32828");
    EXPECT_EQ(e->getDefaultText(),
              u"Unable to connect to the Orvane database. Please restart Orvane.");
    EXPECT_EQ(e->getSeverity(), vestrel::kSeverityError);
    EXPECT_TRUE(e->isDisplayable());
    EXPECT_EQ(e->getPreviousError(), cause);

    auto* unknown = new DMUI_CError(4711);
    EXPECT_EQ(unknown->getId(), u"Error_4711");
    EXPECT_EQ(unknown->getDefaultText(), u"");
}

// The error dialog runs an event loop, and the program drains the window
// thread's release pool whenever a loop waits: the error must outlive that.
TEST(DMUI_CErrorReporterDisplay, AnErrorOutlivesTheDrainOfItsPoolWhileItIsShown) {
    vestrel::ReleasePool pool;
    struct DrainingDisplay : ErrorDisplay {
        explicit DrainingDisplay(vestrel::ReleasePool& p) : pool(p) {}
        void showError(BaseError* error) override {
            pool.drain();
            shown.push_back(error->getId());
        }
        vestrel::ReleasePool& pool;
        std::vector<std::u16string> shown;
    } display(pool);
    DMUI_CErrorReporter reporter(display);
    vestrel::setErrorReporter(&reporter);
    auto* e = new DMUI_CError(32848);
    EXPECT_TRUE(e->report());
    vestrel::setErrorReporter(nullptr);
    EXPECT_EQ(display.shown, std::vector<std::u16string>{u"Error_32848"});
}

TEST_F(DMUI_CErrorReporterTest, WithNobodyToAnswerAnErrorIsWrittenNotShown) {
    DMUI_CErrorReporter::setUnattended(true);
    ::testing::internal::CaptureStderr();
    BaseError* e = error(32848);
    EXPECT_TRUE(e->report());
    const std::string written = ::testing::internal::GetCapturedStderr();
    DMUI_CErrorReporter::setUnattended(false);
    EXPECT_TRUE(display.shown.empty());
    EXPECT_TRUE(e->isReported());
    EXPECT_NE(written.find("orvane: Error disconnecting from the Orvane database"),
              std::string::npos)
        << written;
}

TEST_F(DMUI_CErrorReporterTest, ShowsOnlyDisplayableErrorsBelowImplement) {
    struct Case {
        vestrel::Severity severity;
        bool displayable;
        bool shown;
    };
    const Case cases[] = {
        {vestrel::kSeverityNone, true, true},    {vestrel::kSeverityInform, true, true},
        {vestrel::kSeverityWarn, true, true},    {vestrel::kSeverityError, true, true},
        {vestrel::kSeverityFatal, true, true},   {vestrel::kSeverityImplement, true, false},
        {vestrel::kSeverityError, false, false}, {vestrel::kSeverityImplement, false, false},
    };
    for (const auto& c : cases) {
        display.shown.clear();
        BaseError* e = error(32842, c.severity);
        e->setDisplayable(c.displayable);
        EXPECT_TRUE(e->report());
        EXPECT_EQ(display.shown.size(), c.shown ? 1u : 0u) << c.severity << " " << c.displayable;
        EXPECT_TRUE(e->isReported());
        // Reporting again shows nothing more.
        e->report();
        EXPECT_EQ(display.shown.size(), c.shown ? 1u : 0u);
    }
}

TEST_F(DMUI_CErrorReporterTest, DeferredErrorsAreShownNewestFirstEachOnce) {
    DMUI_CErrorReporter::setDeferDisplay(true, &sink);
    EXPECT_TRUE(DMUI_CErrorReporter::isDeferDisplay());
    BaseError* first = error(32842);
    BaseError* second = error(32843);
    first->report();
    second->report();
    EXPECT_TRUE(display.shown.empty());
    EXPECT_FALSE(first->isReported());
    EXPECT_EQ(sink.posted, 2);

    DMUI_CErrorReporter::setDeferDisplay(false, &sink);
    sink.handleQueuedError();
    sink.handleQueuedError();
    EXPECT_TRUE(sink.queue.empty());
    EXPECT_EQ(display.shown, (std::vector<std::u16string>{u"Error_32843", u"Error_32842"}));
    first->report();
    EXPECT_EQ(display.shown.size(), 2u);
}

TEST_F(DMUI_CErrorReporterTest, ErrorsWithoutASinkWaitForOne) {
    DMUI_CErrorReporter::setDeferDisplay(true, nullptr);
    error(32842)->report();
    error(32843)->report();
    EXPECT_TRUE(display.shown.empty());
    EXPECT_EQ(sink.posted, 0);

    DMUI_CErrorReporter::setDeferDisplay(false, &sink);
    EXPECT_EQ(sink.posted, 2);
    sink.handleQueuedError();
    sink.handleQueuedError();
    EXPECT_EQ(display.shown, (std::vector<std::u16string>{u"Error_32843", u"Error_32842"}));
}

TEST_F(DMUI_CErrorReporterTest, ReportFromAnotherThreadIsShownOnTheWindowThread) {
    DMUI_CErrorReporter::setDeferDisplay(false, &sink);
    std::thread seeker([] {
        vestrel::ReleasePool seekerPool;
        error(32859)->report();
    });
    sink.waitForPosts(1);
    seeker.join();
    EXPECT_TRUE(display.shown.empty());

    sink.handleQueuedError();
    ASSERT_EQ(display.shown, std::vector<std::u16string>{u"Error_32859"});
    EXPECT_EQ(display.threads.front(), std::this_thread::get_id());
}

TEST_F(DMUI_CErrorReporterTest, SetDeferDisplayNeedsAnInstalledReporter) {
    vestrel::setErrorReporter(nullptr);
    DMUI_CErrorReporter::setDeferDisplay(true, &sink);
    vestrel::setErrorReporter(&reporter);
    EXPECT_FALSE(DMUI_CErrorReporter::isDeferDisplay());
    error(32842)->report();
    EXPECT_EQ(display.shown.size(), 1u);
}

TEST(ErrorDialogTextTest, CaptionAndIconBySeverity) {
    struct Case {
        vestrel::Severity severity;
        std::u16string caption;
        ErrorIcon icon;
    };
    const Case cases[] = {
        {0, u"Error", ErrorIcon::error},       {1, u"Information", ErrorIcon::information},
        {2, u"Warning", ErrorIcon::warning},   {3, u"Error", ErrorIcon::error},
        {4, u"Fatal error", ErrorIcon::error}, {5, u"Error", ErrorIcon::error},
    };
    vestrel::ReleasePool pool;
    for (const auto& c : cases) {
        auto* e = new DMUI_CError(32842);
        e->setSeverity(c.severity);
        const auto text = errorDialogText(*e);
        EXPECT_EQ(text.caption, c.caption) << c.severity;
        EXPECT_EQ(text.icon, c.icon) << c.severity;
    }
}

TEST(ErrorDialogTextTest, DetailsJoinTheCauseChainOutwardsIn) {
    vestrel::ReleasePool pool;
    auto* innermost = new vestrel::BaseError(u"p", u"c");
    innermost->setDefaultText(u"Disk is full.");
    auto* middle = new DMUI_CError(32843, innermost);
    auto* outer = new DMUI_CError(32842, middle);
    const auto text = errorDialogText(*outer);
    EXPECT_EQ(text.message, u"Error reading file.");
    EXPECT_EQ(text.details, u"Error reading file.; Error writing file.; Disk is full.");
    EXPECT_EQ(buildErrorDetails(*innermost), u"Disk is full.");
}

TEST(ErrorDialogTextTest, WithoutASolutionTheRootCauseSaysWhy) {
    vestrel::ReleasePool pool;
    auto* silent = new vestrel::BaseError(u"p", u"silent");
    auto* why = new vestrel::BaseError(u"p", u"why");
    why->setPreviousError(silent);
    why->setDefaultText(u"No program opens ^type^.");
    why->addParameter(u"type", u"message/rfc822");
    auto* own = new vestrel::BaseError(u"p", u"own");
    own->setDefaultText(u"Own text.");
    struct Case {
        const char* name;
        vestrel::BaseError* error;
        std::u16string solution;
    };
    const Case cases[] = {
        {"root cause with a text, below one without",
         new DMUI_CError(57723, new DMUI_CError(32845, why)), u"No program opens message/rfc822."},
        {"only causes without a text", new DMUI_CError(32842, silent), u""},
        {"no cause", new DMUI_CError(32842), u""},
        {"one cause", new DMUI_CError(32842, own), u"Own text."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorDialogText(*c.error).solution, c.solution) << c.name;
    }
}

} // namespace
} // namespace orvane::app
