#include "orvane/platform/process/ProgramOutput.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;
using namespace orvane::platform::process;
using namespace std::chrono_literals;

namespace {

const fs::path child = PROCESS_TEST_CHILD;
// Generous: only reached when something is broken.
constexpr auto patience = 20s;

bool hasChildren() {
    return ::waitpid(-1, nullptr, WNOHANG) >= 0;
}

} // namespace

// What a program writes comes back whole, or cut at the limit while the
// program still runs to its end (it never blocks on a full pipe), with its
// exit code.
TEST(ProgramOutput, CollectsTheOutputUpToTheLimitAndTheExitCode) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::size_t limit;
        std::string text;
        int code;
    };
    const std::string line = "xdg-mime says:\n";
    const std::vector<Case> cases = {
        {"nothing written", {"write", "", "1", "0"}, 100, "", 0},
        {"a line", {"write", line, "1", "0"}, 100, line, 0},
        {"a failure's output", {"write", line, "2", "4"}, 100, line + line, 4},
        {"more than a pipe holds, cut", {"write", line, "20000", "0"}, 20, line + "xdg-m", 0},
    };
    for (const Case& c : cases) {
        ProgramOutput out;
        const std::error_code error = runForOutput(child, c.arguments, {}, patience, c.limit, out);
        ASSERT_FALSE(error) << c.what << ": " << error.message();
        EXPECT_EQ(out.text, c.text) << c.what;
        EXPECT_EQ(out.status, (ExitStatus{false, c.code})) << c.what;
        EXPECT_FALSE(hasChildren()) << c.what;
    }
}

// A program that cannot start says why; one that does not end is ended and
// reaped when the patience runs out.
TEST(ProgramOutput, AMissingProgramOrOneThatNeverEndsIsAnErrorAndLeavesNoChild) {
    ProgramOutput out;
    EXPECT_EQ(runForOutput("/nonexistent/program", {}, {}, patience, 100, out),
              std::errc::no_such_file_or_directory);
    EXPECT_EQ(runForOutput(child, {"never-idle"}, {}, 100ms, 100, out), std::errc::timed_out);
    EXPECT_FALSE(hasChildren());
}

// Only standard output is a pipe, and a detached program has no reader.
TEST(ProgramOutput, APipeElsewhereIsRefused) {
    SpawnOptions input;
    input.standardInput = Stream::pipe;
    SpawnOptions error;
    error.standardError = Stream::pipe;
    for (const SpawnOptions& options : {input, error}) {
        Process process;
        EXPECT_EQ(Process::spawn(child, {"exit", "0"}, options, process),
                  std::errc::invalid_argument);
    }
    SpawnOptions output;
    output.standardOutput = Stream::pipe;
    EXPECT_EQ(startDetached(child, {"exit", "0"}, output), std::errc::invalid_argument);
    EXPECT_FALSE(hasChildren());
}
