// A program that adopts its orphaned descendants waits for them and ends the
// ones that linger. Its own binary: adopting changes what every detached
// start in the process leaves behind.

#include "orvane/platform/process/ProcessTable.h"

#include "ProcessStat.h"
#include "orvane/platform/process/Process.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace orvane::platform::process;
using namespace std::chrono_literals;

namespace {

const std::filesystem::path child = PROCESS_TEST_CHILD;
// Generous: only reached when something is broken.
constexpr auto kDeadline = 30s;

pid_t startOrphan(const std::string& mode) {
    pid_t pid = -1;
    const auto error = startDetached(child, {mode}, {}, &pid);
    EXPECT_FALSE(error) << error.message();
    return pid;
}

const ChildFilter everyChild = [](pid_t) { return true; };

class ProcessTableTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(adoptOrphanedDescendants()); }
    void TearDown() override { endChildProcesses(0ms, 0ms, everyChild); }
};

struct Lingering {
    const char* name;
    const char* mode;
    bool endsByItself;
};

class EndChildren : public ProcessTableTest, public ::testing::WithParamInterface<Lingering> {};

TEST_P(EndChildren, NoneIsLeftAndOnlyThoseThatEndedByThemselvesCountAsOrderly) {
    const pid_t orphan = startOrphan(GetParam().mode);
    // Started detached, it still became ours once its starter ended.
    ASSERT_TRUE(orphan > 0);
    const auto children = childProcesses();
    EXPECT_NE(std::find(children.begin(), children.end(), orphan), children.end());

    const bool orderly =
        endChildProcesses(GetParam().endsByItself ? kDeadline : 200ms, 2s, everyChild);
    EXPECT_EQ(orderly, GetParam().endsByItself);
    EXPECT_TRUE(childProcesses().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, EndChildren,
                         ::testing::Values(Lingering{"EndsByItself", "idle-then-exit", true},
                                           Lingering{"EndsOnTerm", "never-idle", false},
                                           Lingering{"IgnoresTerm", "ignore-term", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// An adopted process that is not ours (a program the user opened through the
// system) is neither waited for nor ended; ours next to it is.
TEST_F(ProcessTableTest, OnlyTheChildrenTheFilterAcceptsAreEnded) {
    const pid_t ours = startOrphan("never-idle");
    const pid_t adopted = startOrphan("never-idle");
    ASSERT_TRUE(ours > 0 && adopted > 0);

    EXPECT_FALSE(endChildProcesses(100ms, 2s, [&](pid_t pid) { return pid == ours; }));
    EXPECT_FALSE(programOf(ours)) << "ours still runs";
    EXPECT_TRUE(programOf(adopted)) << "the adopted process was ended";
    const auto children = childProcesses();
    EXPECT_EQ(children, std::vector<pid_t>{adopted});
}

TEST_F(ProcessTableTest, AChildsCommandLineIsItsArguments) {
    const pid_t orphan = startOrphan("never-idle");
    EXPECT_EQ(commandLineOf(orphan), (std::vector<std::string>{child.string(), "never-idle"}));
    EXPECT_EQ(commandLineOf(-1), std::vector<std::string>{});
}

TEST_F(ProcessTableTest, WaitsForTheEndOfAProcessItDidNotStartItself) {
    const pid_t orphan = startOrphan("never-idle");
    const auto program = programOf(orphan);
    ASSERT_TRUE(program);
    EXPECT_TRUE(std::filesystem::equivalent(*program, child));

    EXPECT_FALSE(waitForProcessEnd(orphan, 100ms));
    ::kill(orphan, SIGTERM);
    EXPECT_TRUE(waitForProcessEnd(orphan, kDeadline));
    reapEndedChildren();
    EXPECT_FALSE(programOf(orphan));
    EXPECT_TRUE(waitForProcessEnd(orphan, 0ms)) << "a process that is gone has ended";
}

// A process names itself, so its name may look like the rest of the line.
TEST(ProcessStatLine, TheParentFollowsTheLastClosingParenthesis) {
    struct Case {
        const char* line;
        std::optional<pid_t> parent;
    };
    const Case cases[] = {
        {"123 (bash) S 45 123 123 0 -1", 45},
        {"7 (a) S 1 (b) R 9 0", 9},
        {"8 (two words) Z 3 8", 3},
        {"9 ()) S 12", 12},
        {"10 (x) S", std::nullopt},
        {"11 (x) S abc", std::nullopt},
        {"12 (x) S -", std::nullopt},
        {"no parenthesis S 4", std::nullopt},
        {"", std::nullopt},
        {"13 (x) S 99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parentInStatLine(c.line), c.parent) << c.line;
    }
}

} // namespace
