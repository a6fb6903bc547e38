// foreturn as its starters meet it: a process that becomes idle with its
// window up, keeps to one copy, ends with 0 on SIGTERM, and runForeturn,
// which starts it and ends it again without leaving anything behind.

#include "orvane/focus/ForeturnRunner.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <orvane/platform/process/Process.h>
#include <orvane/platform/winmsg/Messaging.h>
#include <sys/wait.h>
#include <vestrel/testing/CompletesInTime.h>
#include <vestrel/testing/ScopedVariable.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::focus {
namespace {

namespace fs = std::filesystem;
namespace process = platform::process;
namespace winmsg = platform::winmsg;
using namespace std::chrono_literals;
using process::ExitStatus;
using process::IdleResult;
using process::Process;

constexpr auto kDeadline = 30s;

// True when this test process has no child left, running or unreaped.
bool noChildLeft() {
    return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

class ForeturnProgramTest : public ::testing::Test {
protected:
    Process start() {
        process::SpawnOptions options;
        options.readinessSignal = true;
        options.standardError = process::Stream::null;
        Process started;
        const auto error = Process::spawn(FORETURN_PROGRAM, {}, options, started);
        EXPECT_FALSE(error) << error.message();
        return started;
    }

    fs::path script(const std::string& name, const std::string& body) {
        fs::path file = folder.path() / name;
        std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(file, fs::perms::owner_all);
        return file;
    }

    vestrel::testing::TempFolder runtime{"/tmp"};
    vestrel::testing::ScopedVariable runtimeVariable{"ORVANE_RUNTIME_DIR", runtime.path().c_str()};
    vestrel::testing::TempFolder folder;
};

TEST_F(ForeturnProgramTest, ASecondCopyEndsAtOnceWithZeroAndLeavesTheFirstUntouched) {
    Process first = start();
    ASSERT_EQ(first.waitUntilIdle(kDeadline), IdleResult::idle);
    const winmsg::Hwnd window = winmsg::findWindow(kForeturnWindowClass);
    ASSERT_NE(window, 0u);

    Process second = start();
    EXPECT_EQ(second.waitFor(kDeadline), (ExitStatus{false, 0}));
    EXPECT_TRUE(first.running());
    EXPECT_EQ(winmsg::findWindow(kForeturnWindowClass), window);

    EXPECT_EQ(first.terminate(kDeadline), (ExitStatus{false, 0}));
    EXPECT_EQ(winmsg::findWindow(kForeturnWindowClass), 0u);
}

TEST_F(ForeturnProgramTest, RunForeturnEndsTheProgramCleanlyAndLeavesNoProcess) {
    const auto status = runForeturn(FORETURN_PROGRAM);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, (ExitStatus{false, 0}));
    EXPECT_TRUE(noChildLeft());
    EXPECT_EQ(winmsg::findWindow(kForeturnWindowClass), 0u);
}

// A program that never becomes idle is ended after the idle wait all the
// same, killed when it ignores SIGTERM; one that cannot start is skipped.
TEST_F(ForeturnProgramTest, RunForeturnAlwaysReturnsAndReapsWhatItStarted) {
    struct Case {
        const char* name;
        std::string body;
        std::optional<ExitStatus> expected;
    };
    const Case cases[] = {
        {"never-idle", "exec sleep 60", ExitStatus{true, SIGTERM}},
        {"ignores-sigterm", "trap '' TERM\nexec sleep 60", ExitStatus{true, SIGKILL}},
        {"ends-at-once", "exit 3", ExitStatus{false, 3}},
    };
    for (const Case& c : cases) {
        const fs::path program = script(c.name, c.body);
        vestrel::testing::expectCompletesInTime(
            [&] { EXPECT_EQ(runForeturn(program), c.expected) << c.name; }, [] {});
        EXPECT_TRUE(noChildLeft()) << c.name;
    }
    EXPECT_EQ(runForeturn(folder.path() / "missing"), std::nullopt);
}

// In the system's program folder when one is named (the data server's own
// program is the Java runtime), else beside the running program.
TEST(ForeturnLocation, LiesInTheSystemsProgramFolderElseBesideTheRunningProgram) {
    vestrel::testing::TempFolder folder;
    std::ofstream(folder.path() / "foreturn") << "#!/bin/sh\n";
    const auto beside = fs::canonical("/proc/self/exe").parent_path() / "foreturn";
    const struct {
        const char* what;
        std::optional<std::string> named;
        fs::path expected;
    } cases[] = {
        {"not named", std::nullopt, beside},
        {"named", folder.path().string(), folder.path() / "foreturn"},
        {"named without foreturn", (folder.path() / "none").string(), beside},
        {"a relative name", "relative", beside},
    };
    for (const auto& c : cases) {
        std::optional<vestrel::testing::ScopedVariable> variable;
        if (c.named) {
            variable.emplace(kProgramFolderVariable, c.named->c_str());
        }
        const auto path = foreturnBesideProgram();
        ASSERT_TRUE(path) << c.what;
        EXPECT_EQ(*path, c.expected) << c.what;
    }
}

} // namespace
} // namespace orvane::focus
