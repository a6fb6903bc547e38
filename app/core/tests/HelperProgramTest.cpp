#include "orvane/app/HelperProgram.h"

#include "orvane/app/LegendSignalCatcher.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <vestrel/ReleasePool.h>
#include <vestrel/testing/Eventually.h>
#include <vestrel/testing/ScopedVariable.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::app {
namespace {

using namespace std::chrono_literals;

struct FakeSystem {
    HelperStartHooks hooks() {
        return {
            [this] { return windowExists; },
            [this](const std::filesystem::path& program) {
                started.push_back(program);
                return startError;
            },
            [this](std::chrono::milliseconds pause) { pauses.push_back(pause); },
        };
    }
    bool windowExists = false;
    std::error_code startError;
    std::vector<std::filesystem::path> started;
    std::vector<std::chrono::milliseconds> pauses;
};

TEST(HelperProgramTest, StartsTheHelperOnlyWhenItsWindowIsMissing) {
    vestrel::ReleasePool pool;
    struct Case {
        const char* what;
        bool windowExists;
        std::error_code startError;
        bool started;
        bool paused;
        bool fails;
    };
    const Case cases[] = {
        {"running", true, {}, false, false, false},
        {"absent", false, {}, true, true, false},
        {"cannot start", false, std::make_error_code(std::errc::no_such_file_or_directory), true,
         false, true},
    };
    for (const auto& c : cases) {
        FakeSystem system;
        system.windowExists = c.windowExists;
        system.startError = c.startError;
        vestrel::BaseError* error = startHelperProgram("/opt/orvane", system.hooks());
        EXPECT_EQ(!system.started.empty(), c.started) << c.what;
        if (c.started) {
            EXPECT_EQ(system.started, std::vector<std::filesystem::path>{"/opt/orvane/orvhelper"});
        }
        EXPECT_EQ(system.pauses, c.paused ? std::vector{kHelperStartPause}
                                          : std::vector<std::chrono::milliseconds>{})
            << c.what;
        ASSERT_EQ(error != nullptr, c.fails) << c.what;
        if (error != nullptr) {
            EXPECT_EQ(error->getId(), u"Error_32830");
            EXPECT_EQ(error->getSeverity(), vestrel::kSeverityFatal);
            EXPECT_EQ(error->getDefaultText(),
                      u"Unable to start Orvane Helper application. Please reinstall Orvane.");
        }
    }
}

TEST(HelperProgramTest, TheSystemHooksStartTheProgramFileOfTheFolder) {
    vestrel::testing::TempFolder runtime("/tmp");
    vestrel::testing::ScopedVariable runtimeVariable("ORVANE_RUNTIME_DIR", runtime.path().c_str());
    vestrel::testing::TempFolder folder;
    const auto marker = folder.path() / "started";
    const auto helper =
        folder.write("orvhelper", "#!/bin/sh\necho \"$#\" > '" + marker.string() + "'\n");
    std::filesystem::permissions(helper, std::filesystem::perms::owner_all);

    HelperStartHooks hooks = HelperStartHooks::system();
    EXPECT_FALSE(hooks.helperWindowExists()) << "no helper window in a fresh runtime folder";
    std::vector<std::chrono::milliseconds> pauses;
    hooks.pause = [&](std::chrono::milliseconds pause) { pauses.push_back(pause); };
    vestrel::ReleasePool pool;
    EXPECT_EQ(startHelperProgram(folder.path(), hooks), nullptr);
    EXPECT_EQ(pauses.size(), 1u);
    ASSERT_TRUE(vestrel::testing::eventually([&] { return std::filesystem::exists(marker); }, 20s));
    // The script may still be writing; its one line ends with a newline.
    std::string line;
    vestrel::testing::eventually([&] { return static_cast<bool>(std::ifstream(marker) >> line); },
                                 20s);
    EXPECT_EQ(line, "0") << "started without arguments";

    vestrel::testing::TempFolder empty;
    vestrel::BaseError* error = startHelperProgram(empty.path(), hooks);
    ASSERT_NE(error, nullptr) << "a missing helper is the start error";
    EXPECT_EQ(error->getId(), u"Error_32830");
}

// The helper window's process as the main program finds it at its end.
struct FakeHelper {
    HelperEndHooks hooks() {
        return {
            [this] { return process; },
            [this](std::uint32_t) { return program; },
            [this](std::uint32_t, int signal) { signals.push_back(signal); },
            [this](std::uint32_t, std::chrono::milliseconds timeout) {
                waits.push_back(timeout);
                return !signals.empty() && (signals.back() == SIGKILL || endsOnTerm);
            },
            [this] { serverStopped = true; },
        };
    }
    std::uint32_t process = 0;
    std::string program;
    bool endsOnTerm = true;
    std::vector<int> signals;
    std::vector<std::chrono::milliseconds> waits;
    bool serverStopped = false;
};

TEST(HelperProgramTest, EndsOnlyTheHelperProgramAndKillsItWhenItDoesNotEndInTime) {
    struct Case {
        const char* what;
        std::uint32_t process;
        const char* program;
        bool endsOnTerm;
        std::vector<int> signals;
        bool serverStoppedHere;
    };
    const Case cases[] = {
        {"no helper window", 0, "", true, {}, false},
        {"the window of another program", 4242, "orvane_program_tests", true, {}, false},
        {"a helper that ended meanwhile", 4242, "", true, {}, false},
        {"the helper", 4242, "orvhelper", true, {SIGTERM}, false},
        {"a helper that hangs", 4242, "orvhelper", false, {SIGTERM, SIGKILL}, true},
    };
    for (const auto& c : cases) {
        FakeHelper helper;
        helper.process = c.process;
        helper.program = c.program;
        helper.endsOnTerm = c.endsOnTerm;
        endHelperProgram(helper.hooks());
        EXPECT_EQ(helper.signals, c.signals) << c.what;
        EXPECT_EQ(helper.serverStopped, c.serverStoppedHere) << c.what;
        if (!c.signals.empty()) {
            EXPECT_EQ(helper.waits.front(), kHelperEndWait) << c.what;
        }
    }
}

TEST(LegendSignalCatcherTest, AimsTheFlarepostThrowerAtTheWindow) {
    vestrel::ReleasePool pool;
    for (const std::uint32_t hwnd : {7u, 0x80000001u}) {
        LegendSignalCatcher catcher;
        ASSERT_EQ(catcher.aimAt(hwnd), nullptr);
        EXPECT_EQ(catcher.getAgentName(), u"com.vestrel.xmlrpc.FlarepostThrower");
        std::int64_t window = 0;
        std::int64_t message = 0;
        ASSERT_EQ(catcher.getInt64Property("HWND", window), nullptr);
        ASSERT_EQ(catcher.getInt64Property("MessageID", message), nullptr);
        EXPECT_EQ(static_cast<std::uint32_t>(window), hwnd);
        EXPECT_EQ(message, 1026);
        EXPECT_EQ(catcher.prepareCatcher(), nullptr);
        EXPECT_EQ(catcher.releaseCatcher(), nullptr);
    }
}

TEST(LegendSignalCatcherTest, OnlyTheAgreedParametersAnnounceTheServer) {
    EXPECT_TRUE(isServerReadyAnnouncement(0x1234, 0x4321));
    EXPECT_FALSE(isServerReadyAnnouncement(0x1234, 0x4322));
    EXPECT_FALSE(isServerReadyAnnouncement(0x1235, 0x4321));
    EXPECT_FALSE(isServerReadyAnnouncement(0, 0));
}

} // namespace
} // namespace orvane::app
