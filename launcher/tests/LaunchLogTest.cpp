#include "vestrel/testing/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <orvane/launcher/LaunchLog.h>
#include <ostream>

namespace orvane::launcher {
namespace {

using vestrel::testing::TempFolder;

struct LogCase {
    const char* name;
    vestrel::DateTime time;
    const char* expected;
};

void PrintTo(const LogCase& c, std::ostream* out) {
    *out << c.name;
}

class LaunchLogTextTest : public ::testing::TestWithParam<LogCase> {};

TEST_P(LaunchLogTextTest, PutsTimeAndProgramOnTheFirstLine) {
    EXPECT_EQ(launchLogText(GetParam().time, "/usr/lib/jvm/x/bin/java", "-Xmx64m -stop"),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Times, LaunchLogTextTest,
    ::testing::Values(LogCase{"Afternoon", vestrel::DateTime(2026, 9, 5, 16, 8, 40),
                              "2026-09-05  16:08:40   /usr/lib/jvm/x/bin/java\n-Xmx64m -stop"},
                      LogCase{"Midnight", vestrel::DateTime(2026, 12, 31, 0, 0, 0),
                              "2026-12-31  00:00:00   /usr/lib/jvm/x/bin/java\n-Xmx64m -stop"},
                      LogCase{"EarlyYear", vestrel::DateTime(999, 1, 2, 3, 4, 5),
                              "999-01-02  03:04:05   /usr/lib/jvm/x/bin/java\n-Xmx64m -stop"}),
    [](const auto& info) { return std::string(info.param.name); });

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(LaunchLogFile, ReplacesAnEarlierLogWithAPrivateFile) {
    TempFolder state;
    ASSERT_TRUE(writeLaunchLog(state.path().string(), "a much longer first launch log"));
    ASSERT_TRUE(writeLaunchLog(state.path().string(), "second"));
    const auto log = state.path() / "startup.log";
    EXPECT_EQ(readFile(log), "second");
    EXPECT_EQ(std::filesystem::status(log).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A log that is not this user's private file is left as it is, never
// written through: a missing folder, a link to elsewhere, a file that others
// can read.
TEST(LaunchLogFile, IsNotWrittenWhereOthersCouldReadIt) {
    TempFolder state;
    const auto log = state.path() / "startup.log";
    EXPECT_FALSE(writeLaunchLog((state.path() / "missing").string(), "text"));

    std::ofstream(state.path() / "elsewhere") << "kept";
    std::filesystem::create_symlink(state.path() / "elsewhere", log);
    EXPECT_FALSE(writeLaunchLog(state.path().string(), "text"));
    EXPECT_EQ(readFile(state.path() / "elsewhere"), "kept");

    std::filesystem::remove(log);
    std::ofstream(log) << "open";
    std::filesystem::permissions(log, std::filesystem::perms::group_read,
                                 std::filesystem::perm_options::add);
    EXPECT_FALSE(writeLaunchLog(state.path().string(), "text"));
    EXPECT_EQ(readFile(log), "open");
}

// Each start's runtime output begins a new private file; the last one, which
// may tell why that server ended, is kept beside it, a link put in either
// place is moved aside, never written through.
TEST(ServerOutputFile, EachStartKeepsTheLastOneAndBeginsAPrivateFile) {
    namespace fs = std::filesystem;
    TempFolder state;
    const fs::path output = state.path() / "standin.out";
    const fs::path kept = state.path() / "standin.out.1";
    EXPECT_EQ(beginServerOutput((state.path() / "missing").string(), false), "");

    ASSERT_EQ(beginServerOutput(state.path().string(), false), output.string());
    std::ofstream(output, std::ios::app) << "Terminating due to java.lang.OutOfMemoryError\n";
    ASSERT_EQ(beginServerOutput(state.path().string(), false), output.string());
    EXPECT_EQ(readFile(kept), "Terminating due to java.lang.OutOfMemoryError\n");
    EXPECT_EQ(readFile(output), "");
    EXPECT_EQ(fs::status(output).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    std::ofstream(state.path() / "elsewhere") << "kept";
    fs::remove(output);
    fs::create_symlink(state.path() / "elsewhere", output);
    ASSERT_EQ(beginServerOutput(state.path().string(), false), output.string());
    EXPECT_TRUE(fs::is_symlink(kept));
    EXPECT_FALSE(fs::is_symlink(output));
    EXPECT_EQ(readFile(state.path() / "elsewhere"), "kept");
}

// A start beside a running server starts none: the running server's output
// stays whole where it is, and the start's runtime adds to it; a link there
// is not written through.
TEST(ServerOutputFile, AStartBesideARunningServerLeavesItsOutputWhole) {
    namespace fs = std::filesystem;
    TempFolder state;
    const fs::path output = state.path() / "standin.out";
    const fs::path kept = state.path() / "standin.out.1";
    ASSERT_EQ(beginServerOutput(state.path().string(), true), output.string());
    EXPECT_EQ(fs::status(output).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    std::ofstream(output, std::ios::app) << "the running server's\n";
    std::ofstream(kept) << "the start before\n";
    ASSERT_EQ(beginServerOutput(state.path().string(), true), output.string());
    EXPECT_EQ(readFile(output), "the running server's\n");
    EXPECT_EQ(readFile(kept), "the start before\n");

    std::ofstream(state.path() / "elsewhere") << "kept";
    fs::remove(output);
    fs::create_symlink(state.path() / "elsewhere", output);
    EXPECT_EQ(beginServerOutput(state.path().string(), true), "");
    EXPECT_EQ(readFile(state.path() / "elsewhere"), "kept");
}

} // namespace
} // namespace orvane::launcher
