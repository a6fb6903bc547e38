// Why the data server did not start, read from the logs its start leaves in
// the user's state folder.

#include "orvane/app/ServerStartProblem.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kBindFailure[] =
    "orvane-standin: cannot serve: java.net.BindException: Address already in use";

struct LogCase {
    const char* name;
    const char* launchLog; // null: no such file
    const char* serverLog;
    const char* reason; // null: no problem found
    const char* log;
};

class ServerStartProblemTest : public ::testing::TestWithParam<LogCase> {};

TEST_P(ServerStartProblemTest, TheReasonComesFromTheLogThatHoldsIt) {
    const LogCase& c = GetParam();
    vestrel::testing::TempFolder home;
    const auto since = fs::file_time_type::clock::now() - 1s;
    if (c.launchLog != nullptr) {
        std::ofstream(home.path() / kLaunchLogName) << c.launchLog;
    }
    if (c.serverLog != nullptr) {
        std::ofstream(home.path() / kServerLogName) << c.serverLog;
    }
    const auto problem = readServerStartProblem(home.path(), since);
    if (c.reason == nullptr) {
        EXPECT_FALSE(problem) << problem->reason;
        return;
    }
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->reason, c.reason);
    EXPECT_EQ(problem->log, home.path() / c.log);
    const std::string text = serverStartProblemText(*problem, home.path());
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    EXPECT_NE(text.find((home.path() / kLaunchLogName).string()), std::string::npos) << text;
    EXPECT_NE(text.find((home.path() / kServerLogName).string()), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Logs, ServerStartProblemTest,
    ::testing::Values(
        LogCase{"PortHeldByAnotherProgram", "2026-12-14  19:00:00   /usr/bin/java\n-cp lib\n",
                "Starting\norvane-standin: cannot serve: java.net.BindException: Address "
                "already in use\r\n",
                kBindFailure, kServerLogName},
        LogCase{"NoJavaRuntime", "2026-12-14  19:00:00\nstartup: no Java runtime found\n", nullptr,
                "startup: no Java runtime found", kLaunchLogName},
        LogCase{"TheLauncherGoesFirst", "startup: no jar files in lib\n", kBindFailure,
                "startup: no jar files in lib", kLaunchLogName},
        LogCase{"ServerRunning", "2026-12-14  19:00:00   /usr/bin/java\n", "", nullptr, nullptr},
        LogCase{"NoLogs", nullptr, nullptr, nullptr, nullptr},
        LogCase{"AWarningIsNoProblem", nullptr, "orvane-standin: no mail profiles are set up\n",
                nullptr, nullptr},
        LogCase{"ControlCharactersAreSpaces", nullptr,
                "orvane-standin: cannot serve: bad\tport\x1b[31m\n",
                "orvane-standin: cannot serve: bad port [31m", kServerLogName}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServerStartProblem, ALogLeftFromAnEarlierStartIsNotRead) {
    vestrel::testing::TempFolder home;
    std::ofstream(home.path() / kServerLogName) << kBindFailure << "\n";
    fs::last_write_time(home.path() / kServerLogName, fs::file_time_type::clock::now() - 1h);
    EXPECT_FALSE(readServerStartProblem(home.path(), fs::file_time_type::clock::now() - 1min));
}

TEST(ServerStartProblem, AReasonIsCutAndOnlyALogsEndIsRead) {
    const std::string longLine = "startup: " + std::string(1000, 'x');
    EXPECT_EQ(findProblemLine(longLine, "startup: ")->size(), kProblemReasonLimit);

    vestrel::testing::TempFolder home;
    // A reason further back than the read tail is not found; one in it is.
    std::ofstream(home.path() / kServerLogName)
        << "orvane-standin: cannot serve: early\n"
        << std::string(kProblemLogTail, '.') << "\norvane-standin: cannot serve: late\n";
    const auto problem =
        readServerStartProblem(home.path(), fs::file_time_type::clock::now() - 1min);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->reason, "orvane-standin: cannot serve: late");
}

// Neither the launcher nor the server writes into a log folder that others
// could reach, so the folder itself is the reason then.
TEST(ServerStartProblem, ALogFolderOpenToOthersIsTheReason) {
    vestrel::testing::TempFolder home;
    const auto logs = home.path() / "state";
    fs::create_directory(logs);
    fs::permissions(logs, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    const auto problem = readServerStartProblem(logs, fs::file_time_type::clock::now() - 1min);
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->reason.find(logs.string() + " is open to other users"), std::string::npos)
        << problem->reason;
    fs::permissions(logs, fs::perms::owner_all);
    EXPECT_FALSE(readServerStartProblem(logs, fs::file_time_type::clock::now() - 1min));
    EXPECT_FALSE(readServerStartProblem(home.path() / "missing", fs::file_time_type::clock::now()));
}

} // namespace
} // namespace orvane::app
