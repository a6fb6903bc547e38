#include "orvane/platform/process/Process.h"

#include "orvane/platform/process/UserProgram.h"
#include "vestrel/testing/ScopedVariable.h"
#include "vestrel/testing/TempFolder.h"

#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace orvane::platform::process;
using namespace std::chrono_literals;

namespace {

const fs::path child = PROCESS_TEST_CHILD;
// Generous: only reached when something is broken.
constexpr auto deadline = 20s;

using vestrel::testing::ScopedVariable;
using vestrel::testing::TempFolder;

Process spawnChild(const std::vector<std::string>& arguments, const SpawnOptions& options = {}) {
    Process process;
    auto error = Process::spawn(child, arguments, options, process);
    EXPECT_FALSE(error) << error.message();
    return process;
}

Process spawnWithReadiness(const std::string& mode) {
    SpawnOptions options;
    options.readinessSignal = true;
    return spawnChild({mode}, options);
}

std::map<std::string, std::vector<std::string>> readReport(const fs::path& file) {
    std::map<std::string, std::vector<std::string>> entries;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        auto equals = line.find('=');
        entries[line.substr(0, equals)].push_back(line.substr(equals + 1));
    }
    return entries;
}

bool hasChildren() {
    std::string self = std::to_string(::getpid());
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) {
            continue;
        }
        // The parent id is the second field after the parenthesised name.
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::string state, parent;
        fields >> state >> parent;
        if (parent == self) {
            return true;
        }
    }
    return false;
}

bool reaped(pid_t pid) {
    errno = 0;
    return ::waitpid(pid, nullptr, WNOHANG) < 0 && errno == ECHILD;
}

} // namespace

struct SpawnFailure {
    const char* name;
    std::string program;
    bool inTempFolder; // program names a file of the test's temp folder
    std::string workingFolder;
    std::errc expected;
};

void PrintTo(const SpawnFailure& failure, std::ostream* out) {
    *out << failure.name;
}

class ProcessSpawnFailure : public testing::TestWithParam<SpawnFailure> {};

TEST_P(ProcessSpawnFailure, IsReportedByBothStartsAndLeavesNoChild) {
    TempFolder temp;
    std::ofstream(temp.path() / "plain.txt") << "not a program\n";
    fs::create_directory(temp.path() / "folder");
    const auto& failure = GetParam();
    fs::path program =
        failure.inTempFolder ? temp.path() / failure.program : fs::path(failure.program);
    SpawnOptions options;
    if (!failure.workingFolder.empty()) {
        options.workingFolder = temp.path() / failure.workingFolder;
    }

    Process process;
    auto error = Process::spawn(program, {}, options, process);
    EXPECT_TRUE(error == failure.expected) << error.message();
    EXPECT_FALSE(process.running());

    pid_t started = -1;
    error = startDetached(program, {}, options, &started);
    EXPECT_TRUE(error == failure.expected) << error.message();
    EXPECT_EQ(started, -1);
    EXPECT_FALSE(hasChildren());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessSpawnFailure,
    testing::Values(
        SpawnFailure{"MissingProgram", "missing-program", true, "",
                     std::errc::no_such_file_or_directory},
        SpawnFailure{"NotExecutable", "plain.txt", true, "", std::errc::permission_denied},
        SpawnFailure{"Folder", "folder", true, "", std::errc::permission_denied},
        SpawnFailure{"RelativePath", "relative/program", false, "", std::errc::invalid_argument},
        SpawnFailure{"EmptyPath", "", false, "", std::errc::invalid_argument},
        SpawnFailure{"MissingWorkingFolder", PROCESS_TEST_CHILD, false, "no-such-folder",
                     std::errc::no_such_file_or_directory}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Process, WaitReturnsTheChildsExitCode) {
    for (int code : {0, 3, 255}) {
        Process process = spawnChild({"exit", std::to_string(code)});
        EXPECT_EQ(process.wait(), (ExitStatus{false, code}));
        EXPECT_FALSE(process.running());
        EXPECT_TRUE(reaped(process.id()));
    }
}

TEST(Process, WaitForTimesOutOnARunningChildThenSeesItsEnd) {
    Process process = spawnWithReadiness("never-idle");
    EXPECT_EQ(process.waitFor(50ms), std::nullopt);
    EXPECT_TRUE(process.running());
    ::kill(process.id(), SIGINT);
    EXPECT_EQ(process.waitFor(deadline), (ExitStatus{true, SIGINT}));
}

struct IdleCase {
    const char* name;
    const char* mode;
    bool readinessSignal;
    std::chrono::milliseconds timeout;
    IdleResult expected;
};

void PrintTo(const IdleCase& c, std::ostream* out) {
    *out << c.name;
}

class ProcessWaitUntilIdle : public testing::TestWithParam<IdleCase> {};

TEST_P(ProcessWaitUntilIdle, ReportsHowTheWaitEnded) {
    const auto& c = GetParam();
    SpawnOptions options;
    options.readinessSignal = c.readinessSignal;
    Process process = spawnChild({c.mode}, options);
    EXPECT_EQ(process.waitUntilIdle(c.timeout), c.expected);
    process.terminate(100ms);
    EXPECT_TRUE(reaped(process.id()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessWaitUntilIdle,
    testing::Values(
        IdleCase{"SignalledIdle", "idle", true, deadline, IdleResult::idle},
        IdleCase{"SignalledThenExited", "idle-then-exit", true, deadline, IdleResult::idle},
        IdleCase{"NeverIdle", "never-idle", true, 200ms, IdleResult::timedOut},
        IdleCase{"ClosedWithoutSignal", "close-and-wait", true, 200ms, IdleResult::timedOut},
        IdleCase{"ExitedWithoutSignal", "exit", true, deadline, IdleResult::exited},
        IdleCase{"NoReadinessPipe", "idle", false, deadline, IdleResult::unavailable}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Process, TerminateEndsAndReapsAChildThatHonoursOrIgnoresSigterm) {
    struct Case {
        const char* mode;
        ExitStatus expected;
    };
    for (auto c : {Case{"idle", {true, SIGTERM}}, Case{"ignore-term", {true, SIGKILL}}}) {
        Process process = spawnWithReadiness(c.mode);
        // The child signals only once its SIGTERM disposition is in place.
        ASSERT_EQ(process.waitUntilIdle(deadline), IdleResult::idle) << c.mode;
        EXPECT_EQ(process.terminate(200ms), c.expected) << c.mode;
        EXPECT_TRUE(reaped(process.id())) << c.mode;
        EXPECT_EQ(process.terminate(), c.expected) << "a second terminate only reports";
    }
}

TEST(Process, DroppingTheHandleKillsAndReapsTheChild) {
    pid_t pid = -1;
    {
        Process process = spawnWithReadiness("ignore-term");
        ASSERT_EQ(process.waitUntilIdle(deadline), IdleResult::idle);
        pid = process.id();
    }
    EXPECT_TRUE(reaped(pid));
    EXPECT_FALSE(hasChildren());
}

TEST(Process, ChildGetsTheRequestedFolderEnvironmentAndStreamsAndNoOtherDescriptor) {
    TempFolder temp;
    fs::path reportFile = temp.path() / "report.txt";
    ScopedVariable replaced("ORVANE_TEST_REPLACED", "parent");
    ScopedVariable kept("ORVANE_TEST_KEPT", "parent");
    // A stale readiness variable of the parent must not reach the child.
    ScopedVariable stale("ORVANE_IDLE_FD", "7");
    // Descriptors opened without close-on-exec, as a careless library would.
    int leaked = ::open("/dev/null", O_RDONLY);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);

    for (bool readiness : {false, true}) {
        SpawnOptions options;
        options.workingFolder = temp.path();
        options.environment = {{"ORVANE_TEST_REPLACED", "child"}, {"ORVANE_TEST_ADDED", "new"}};
        options.standardInput = Stream::null;
        options.standardOutput = Stream::null;
        options.readinessSignal = readiness;
        Process process = spawnChild({"report", reportFile.string(), "ORVANE_TEST_REPLACED",
                                      "ORVANE_TEST_KEPT", "ORVANE_TEST_ADDED", "ORVANE_IDLE_FD"},
                                     options);
        ASSERT_EQ(process.wait(), (ExitStatus{false, 0}));

        auto report = readReport(reportFile);
        EXPECT_EQ(report["cwd"], std::vector<std::string>{fs::canonical(temp.path()).string()});
        EXPECT_EQ(report["session"], std::vector<std::string>{"starter's"});
        EXPECT_EQ(report["stream0"], std::vector<std::string>{"/dev/null"});
        EXPECT_EQ(report["stream1"], std::vector<std::string>{"/dev/null"});
        EXPECT_EQ(report["stream2"], std::vector<std::string>{fs::read_symlink("/proc/self/fd/2")});
        EXPECT_EQ(report["env:ORVANE_TEST_REPLACED"], std::vector<std::string>{"child"});
        EXPECT_EQ(report["env:ORVANE_TEST_KEPT"], std::vector<std::string>{"parent"});
        EXPECT_EQ(report["env:ORVANE_TEST_ADDED"], std::vector<std::string>{"new"});
        // The child takes its pipe while it loads and removes the variable
        // before its main runs.
        EXPECT_EQ(report["env:ORVANE_IDLE_FD"], std::vector<std::string>{"<unset>"});
        if (readiness) {
            EXPECT_EQ(report["fd"].size(), 1u) << "only the readiness pipe is inherited";
            EXPECT_EQ(report["readiness"], std::vector<std::string>{"pending"});
        } else {
            EXPECT_TRUE(report["fd"].empty()) << report["fd"].front();
            EXPECT_EQ(report["readiness"], std::vector<std::string>{"none"});
        }
    }
    ::close(leaked);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

// A server started detached writes what its runtime says to a file; a link
// put there is not followed, and only the output streams can go to a file.
TEST(Process, StandardOutputAndErrorAppendToAFileButNeverThroughALink) {
    TempFolder temp;
    const fs::path reportFile = temp.path() / "report.txt";
    const fs::path output = temp.path() / "output.txt";
    std::ofstream(output) << "kept\n";
    SpawnOptions options;
    options.standardOutput = Stream::file;
    options.standardError = Stream::file;
    options.outputFile = output;
    Process process = spawnChild({"report", reportFile.string()}, options);
    ASSERT_EQ(process.wait(), (ExitStatus{false, 0}));
    auto report = readReport(reportFile);
    EXPECT_EQ(report["stream1"], std::vector<std::string>{output.string()});
    EXPECT_EQ(report["stream2"], std::vector<std::string>{output.string()});

    const fs::path link = temp.path() / "link.txt";
    fs::create_symlink(output, link);
    options.outputFile = link;
    Process refused;
    EXPECT_TRUE(Process::spawn(child, {"report", reportFile.string()}, options, refused) ==
                std::errc::too_many_symbolic_link_levels);
    for (const auto& [input, file] :
         {std::pair{Stream::file, output}, {Stream::inherit, fs::path()}}) {
        SpawnOptions invalid = options;
        invalid.standardInput = input;
        invalid.outputFile = file;
        EXPECT_TRUE(Process::spawn(child, {}, invalid, refused) == std::errc::invalid_argument);
    }
    EXPECT_FALSE(hasChildren());
}

// A program the user opens through the system runs as the user would start
// it: in their home folder and a session of its own, without the system's
// variables (the user's own are kept).
TEST(Process, AUserProgramStartsInTheHomeFolderWithoutTheSystemsVariables) {
    TempFolder temp;
    const fs::path home = fs::canonical(temp.path());
    fs::path reportFile = temp.path() / "report.txt";
    ScopedVariable homeVariable("HOME", home.c_str());
    ScopedVariable system("ORVANE_TEST_SYSTEM", "system");
    ScopedVariable users("USERPROGRAM_TEST_KEPT", "user");

    Process process =
        spawnChild({"report", reportFile.string(), "ORVANE_TEST_SYSTEM", "USERPROGRAM_TEST_KEPT"},
                   userProgramOptions());
    ASSERT_EQ(process.wait(), (ExitStatus{false, 0}));

    auto report = readReport(reportFile);
    EXPECT_EQ(report["cwd"], std::vector<std::string>{home.string()});
    EXPECT_EQ(report["session"], std::vector<std::string>{"own"});
    EXPECT_EQ(report["env:ORVANE_TEST_SYSTEM"], std::vector<std::string>{"<unset>"});
    EXPECT_EQ(report["env:USERPROGRAM_TEST_KEPT"], std::vector<std::string>{"user"});
    for (const char* stream : {"stream0", "stream1", "stream2"}) {
        EXPECT_EQ(report[stream], std::vector<std::string>{"/dev/null"}) << stream;
    }
}

TEST(Process, AParentWithoutStandardStreamsStillGetsReportsAndSignals) {
    // Pipes opened now take the numbers 0 and 1, which the child points at
    // /dev/null: the failure report and the readiness byte must survive that.
    int savedInput = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 10);
    int savedOutput = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 10);
    ::close(STDIN_FILENO);
    ::close(STDOUT_FILENO);
    SpawnOptions options;
    options.standardInput = Stream::null;
    options.standardOutput = Stream::null;
    options.readinessSignal = true;
    Process idle;
    auto idleError = Process::spawn(child, {"idle"}, options, idle);
    IdleResult idleResult = idle.waitUntilIdle(deadline);
    idle.terminate();
    idle = Process();
    options.readinessSignal = false;
    Process missing;
    auto missingError = Process::spawn("/nonexistent/program", {}, options, missing);
    ::dup2(savedInput, STDIN_FILENO);
    ::dup2(savedOutput, STDOUT_FILENO);
    ::close(savedInput);
    ::close(savedOutput);

    EXPECT_TRUE(missingError == std::errc::no_such_file_or_directory) << missingError.message();
    EXPECT_FALSE(idleError) << idleError.message();
    EXPECT_EQ(idleResult, IdleResult::idle);
}

TEST(Process, ArgumentsReachTheChildUnchangedWithoutAShell) {
    TempFolder temp;
    // Text a shell would expand or split is one argument each, and the
    // report file name itself carries shell syntax.
    fs::path reportFile = temp.path() / "$(touch pwned); *.txt";
    Process process = spawnChild({"report", reportFile.string(), "A B"});
    ASSERT_EQ(process.wait(), (ExitStatus{false, 0}));
    auto report = readReport(reportFile);
    EXPECT_EQ(report["env:A B"], std::vector<std::string>{"<unset>"});
    EXPECT_FALSE(fs::exists(temp.path() / "pwned"));
}

TEST(Process, DetachedStartRunsTheProgramInItsOwnSessionAndLeavesNoChild) {
    TempFolder temp;
    fs::path fifo = temp.path() / "announce";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);

    SpawnOptions options;
    options.standardInput = Stream::null;
    pid_t started = -1;
    auto error = startDetached(child, {"announce", fifo.string()}, options, &started);
    ASSERT_FALSE(error) << error.message();
    EXPECT_GT(started, 0);
    // The intermediate child is reaped before startDetached returns, and the
    // program's parent is someone else from the start.
    EXPECT_FALSE(hasChildren());

    pollfd wait{reader, POLLIN, 0};
    ASSERT_EQ(::poll(&wait, 1, std::chrono::milliseconds(deadline).count()), 1);
    char buffer[128] = {};
    ASSERT_GT(::read(reader, buffer, sizeof buffer - 1), 0);
    ::close(reader);
    std::istringstream line(buffer);
    pid_t pid = 0, parent = 0, session = 0;
    line >> pid >> parent >> session;
    EXPECT_EQ(pid, started);
    EXPECT_NE(parent, ::getpid());
    EXPECT_NE(session, ::getsid(0));
    EXPECT_FALSE(hasChildren());
}

TEST(Process, InvalidTextIsRefusedBeforeAnythingStarts) {
    std::string withNul("a\0b", 3);
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::pair<std::string, std::string>> environment;
    };
    for (const auto& c : {Case{{withNul}, {}}, Case{{}, {{"", "empty name"}}},
                          Case{{}, {{"A=B", "name with equals"}}}, Case{{}, {{"A", withNul}}}}) {
        SpawnOptions options;
        options.environment = c.environment;
        Process process;
        EXPECT_TRUE(Process::spawn(child, c.arguments, options, process) ==
                    std::errc::invalid_argument);
    }
    EXPECT_FALSE(hasChildren());
}
