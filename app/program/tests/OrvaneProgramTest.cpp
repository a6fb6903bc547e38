// orvane as a user starts it: a second copy hands its document to the first
// and ends with success, two copies started together leave one, and a
// running copy ends cleanly with the program's exit code.

#include "AppFakes.h"
#include "ClosedPort.h"
#include "orvane/app/qt/CActiveWindowApp.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <orvane/platform/process/Process.h>
#include <orvane/platform/winmsg/MessageLoop.h>
#include <string>
#include <vector>
#include <vestrel/testing/Eventually.h>
#include <vestrel/testing/ScopedVariable.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::app {
namespace {

using namespace std::chrono_literals;
using platform::process::ExitStatus;
using platform::process::IdleResult;
using platform::process::Process;

constexpr auto kDeadline = 30s;

using testing::FrameWindow;
using testing::RecordingTemplate;

class OrvaneProgramTest : public ::testing::Test {
protected:
    Process start(const std::vector<std::string>& arguments) {
        platform::process::SpawnOptions options;
        options.environment = {
            {"ORVANE_RUNTIME_DIR", runtime.path().string()},
            {"XDG_CONFIG_HOME", (config.path() / "config").string()},
            {"ORVANE_MACHINE_REGISTRY_DIR", (config.path() / "machine").string()},
            // No data server answers there, so the frame waits for one.
            {"ORVANE_STANDIN_PORT", std::to_string(testing::closedPort())}};
        options.readinessSignal = true;
        Process process;
        const auto error = Process::spawn(ORVANE_PROGRAM, arguments, options, process);
        EXPECT_FALSE(error) << error.message();
        return process;
    }

    // The first copy runs inside the test, so what it opens can be seen.
    std::unique_ptr<CActiveWindowApp> startFirstCopyHere() {
        CActiveWindowApp::Options options;
        options.createFrame = [this](CActiveWindowApp&) {
            auto frame = std::make_unique<FrameWindow>();
            frame_ = &frame->widget;
            return frame;
        };
        options.addDocumentTemplates = [this](DMUI_CDocManager& manager) {
            manager.addTemplate(documents);
        };
        auto app = std::make_unique<CActiveWindowApp>(std::move(options));
        EXPECT_TRUE(app->initInstance({}));
        return app;
    }

    // Runs the event loop until the second copy has ended.
    static std::optional<ExitStatus> waitWhileServing(Process& second) {
        std::optional<ExitStatus> status;
        (void)QTest::qWaitFor([&] { return (status = second.waitFor(0ms)).has_value(); },
                              static_cast<int>(std::chrono::milliseconds(kDeadline).count()));
        return status;
    }

    vestrel::testing::TempFolder runtime{"/tmp"};
    vestrel::testing::ScopedVariable runtimeVariable{"ORVANE_RUNTIME_DIR", runtime.path().c_str()};
    vestrel::testing::TempFolder config;
    vestrel::testing::TempFolder files;
    RecordingTemplate documents;
    QWidget* frame_ = nullptr;
};

TEST_F(OrvaneProgramTest, ASecondCopyHandsItsDocumentOverAndEnds) {
    QGuiApplication::clipboard()->setText("the user's own text");
    const auto first = startFirstCopyHere();
    const auto document = files.write("plan.ovn", "<noun/>");

    Process second = start({document.string()});
    const auto ended = waitWhileServing(second);
    ASSERT_TRUE(ended);
    EXPECT_EQ(*ended, (ExitStatus{false, 0})) << "it did what it was started for";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !documents.opened.empty(); }, 20000));
    EXPECT_EQ(documents.opened, std::vector<std::u16string>{
                                    QString::fromStdString(document.string()).toStdU16String()});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "the user's own text");
}

TEST_F(OrvaneProgramTest, ASecondCopyWithoutADocumentOnlyRaisesTheFirst) {
    QGuiApplication::clipboard()->setText("kept");
    const auto first = startFirstCopyHere();
    ASSERT_NE(frame_, nullptr);
    frame_->showMinimized();

    Process second = start({});
    const auto ended = waitWhileServing(second);
    ASSERT_TRUE(ended);
    EXPECT_EQ(*ended, (ExitStatus{false, 0})) << "it did what it was started for";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame_->isMinimized(); }, 20000));
    EXPECT_TRUE(documents.opened.empty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
}

TEST_F(OrvaneProgramTest, TwoCopiesStartedTogetherLeaveOneThatEndsCleanly) {
    // A window of the helper's class: the frame starts no helper program.
    auto loop = platform::winmsg::MessageLoop::create();
    ASSERT_TRUE(loop) << loop.error;
    auto helper = loop.value->createWindow("OrvaneOSWatcher", [](const auto&) { return 0; });
    ASSERT_TRUE(helper) << helper.error;
    Process one = start({});
    Process two = start({});
    // One of them ends on its own; the other goes idle and keeps running.
    std::optional<ExitStatus> oneEnded;
    std::optional<ExitStatus> twoEnded;
    ASSERT_TRUE(vestrel::testing::eventually(
        [&] {
            oneEnded = one.waitFor(0ms);
            twoEnded = two.waitFor(0ms);
            return oneEnded || twoEnded;
        },
        kDeadline, vestrel::testing::Rest{20ms}))
        << "neither copy ended";
    ASSERT_TRUE(oneEnded.has_value() != twoEnded.has_value()) << "exactly one copy ended";
    Process& survivor = oneEnded ? two : one;
    EXPECT_EQ(oneEnded ? *oneEnded : *twoEnded, (ExitStatus{false, 0}));
    EXPECT_EQ(survivor.waitUntilIdle(kDeadline), IdleResult::idle);
    EXPECT_FALSE(survivor.waitFor(300ms)) << "the first copy keeps running";

    EXPECT_EQ(survivor.terminate(kDeadline), (ExitStatus{false, 1}));
}

} // namespace
} // namespace orvane::app
