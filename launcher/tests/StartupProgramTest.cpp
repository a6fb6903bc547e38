// Runs the built startup in a temporary server home with a fake java that
// records its working folder and arguments, one record file per start.

#include "RegistryFixture.h"
#include "ServerHome.h"
#include "TaggedProcesses.h"
#include "vestrel/testing/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace orvane::launcher {
namespace {

using platform::registry::RootKey;
using testing::RegistryFixture;
using testing::ServerHome;
using testing::TaggedProcesses;
using vestrel::testing::TempFolder;

constexpr auto processDeadline = std::chrono::seconds(30);

// What one start of the fake java saw.
struct JavaRecord {
    std::string workingFolder;
    std::vector<std::string> arguments;
};

class StartupProgramTest : public ::testing::Test {
protected:
    explicit StartupProgramTest(const std::string& homeName = "server")
        : home_(homeName), tagged_(folder_.path().string()) {
        std::filesystem::create_directory(records());
        writeFakeJava(fakeJavaHome() / "bin" / "java");
        std::filesystem::create_directory(emptyFolder());
    }

    ~StartupProgramTest() override { tagged_.killAll(); }

    std::filesystem::path records() const { return folder_.path() / "records"; }
    std::filesystem::path fakeJavaHome() const { return folder_.path() / "jdk"; }
    std::filesystem::path emptyFolder() const { return folder_.path() / "empty"; }

    void writeFakeJava(const std::filesystem::path& file) const {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "#!/bin/sh\n"
                               "printf '%s\\0' \"$(pwd -P)\" \"$@\" > \""
                            << records().string() << "/$$\"\n";
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    }

    // Runs startup, waits until whatever it started has ended, and answers
    // what the fake java recorded.
    std::vector<JavaRecord> run(const std::vector<std::string>& arguments,
                                const std::string& path) {
        auto environment = registry_.environment();
        environment.emplace_back("PATH", path);
        environment.emplace_back(TaggedProcesses::variable, tagged_.tag());
        home_.runStartup(arguments, environment);
        EXPECT_TRUE(tagged_.waitUntilGone(processDeadline));
        return readRecords();
    }

    std::vector<JavaRecord> readRecords() const {
        std::vector<JavaRecord> found;
        for (const auto& entry : std::filesystem::directory_iterator(records())) {
            const std::string text = testing::readFile(entry.path());
            JavaRecord record;
            std::size_t start = 0;
            for (auto end = text.find('\0'); end != std::string::npos;
                 start = end + 1, end = text.find('\0', start)) {
                (record.workingFolder.empty() && record.arguments.empty()
                     ? record.workingFolder
                     : record.arguments.emplace_back()) = text.substr(start, end - start);
            }
            found.push_back(record);
        }
        return found;
    }

    std::vector<std::string> expectedArguments(bool stop, bool withJar = true) const {
        const std::string home = home_.home().string();
        const std::string lib = home_.lib().string();
        std::vector<std::string> arguments{"-Xmx64m", "-Xms8m", "-XX:-ShrinkHeapInSteps",
                                           "-XX:+UseSerialGC", "-XX:+ExitOnOutOfMemoryError"};
        if (withJar) {
            arguments.insert(arguments.end(), {"-cp", lib + "/server.jar"});
        }
        arguments.insert(arguments.end(),
                         {"-Dtomcat.home=" + home, stop ? "-Daltlogging=0" : "-Daltlogging=1",
                          "-Djava.library.path=" + lib, "org.apache.tomcat.startup.Tomcat"});
        if (stop) {
            arguments.emplace_back("-stop");
        }
        return arguments;
    }

    std::string expectedText(bool stop) const {
        const std::string home = home_.home().string();
        const std::string lib = home_.lib().string();
        return "-Xmx64m -Xms8m -XX:-ShrinkHeapInSteps -XX:+UseSerialGC -XX:+ExitOnOutOfMemoryError "
               "-cp \"" +
               lib + "/server.jar\" -Dtomcat.home=\"" + home +
               "\" -Daltlogging=" + (stop ? "0" : "1") + " -Djava.library.path=\"" + lib +
               "\" org.apache.tomcat.startup.Tomcat" + (stop ? " -stop" : "");
    }

    void installFakeJava() const {
        registry_.install(RootKey::currentUser, {{u"17", fakeJavaHome().u16string()}});
    }

    TempFolder folder_;
    RegistryFixture registry_;
    ServerHome home_;
    TaggedProcesses tagged_;
};

struct LaunchCase {
    const char* name;
    std::vector<std::string> arguments;
    bool starts;
    bool stop;
    bool logs;
};

// Failure messages name the case rather than dumping its bytes.
void PrintTo(const LaunchCase& c, std::ostream* out) {
    *out << c.name;
}

class StartupLaunchTest : public StartupProgramTest,
                          public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(StartupLaunchTest, StartsJavaInTheHomeWithTheExactArguments) {
    home_.addEmptyJar("server.jar");
    installFakeJava();

    const auto started = run(GetParam().arguments, emptyFolder().string());

    if (!GetParam().starts) {
        EXPECT_TRUE(started.empty());
    } else {
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].workingFolder, home_.home().string());
        EXPECT_EQ(started[0].arguments, expectedArguments(GetParam().stop));
    }
    ASSERT_EQ(std::filesystem::exists(home_.log()), GetParam().logs);
    if (GetParam().logs) {
        const std::string log = testing::readFile(home_.log());
        const std::regex firstLine(
            "[0-9]{4,}-[0-9]{2}-[0-9]{2}  [0-9]{2}:[0-9]{2}:[0-9]{2}   (.*)\n");
        std::smatch match;
        ASSERT_TRUE(std::regex_search(log, match, firstLine)) << log;
        EXPECT_EQ(match.position(0), 0);
        EXPECT_EQ(match[1].str(), (fakeJavaHome() / "bin" / "java").string());
        EXPECT_EQ(match.suffix().str(), expectedText(GetParam().stop));
    }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, StartupLaunchTest,
    ::testing::Values(LaunchCase{"Start", {"-start"}, true, false, true},
                      LaunchCase{"Stop", {"-stop"}, true, true, false},
                      LaunchCase{"StartWithLog", {"-start", "-echo"}, true, false, true},
                      LaunchCase{"StopWithLog", {"-ECHO", "-Stop"}, true, true, true},
                      LaunchCase{"LastOfStopAndStartWins", {"-stop", "-start"}, true, false, true},
                      LaunchCase{"LogAlone", {"-echo"}, false, false, false},
                      LaunchCase{"WordWithoutDash", {"start"}, false, false, false},
                      LaunchCase{"SplitToken", {"-st", "art"}, false, false, false},
                      LaunchCase{"Nothing", {}, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupProgramTest, LeavesOutTheClassPathWithoutJars) {
    installFakeJava();
    const auto started = run({"-start"}, emptyFolder().string());
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].arguments, expectedArguments(false, false));
}

TEST_F(StartupProgramTest, FindsJavaInPathWhenTheHomeHasNone) {
    home_.addEmptyJar("server.jar");
    registry_.install(RootKey::localMachine, {{u"17", emptyFolder().u16string()}});
    // Empty and relative entries are never searched.
    const auto started = run({"-start", "-echo"}, ":bin:" + emptyFolder().string() + ":" +
                                                      (fakeJavaHome() / "bin").string());
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].arguments, expectedArguments(false));
    EXPECT_NE(testing::readFile(home_.log()).find("   java\n"), std::string::npos);
}

// startup reports nothing to its caller, so what kept the server from
// starting goes into the launch log, with or without -echo.
TEST_F(StartupProgramTest, SaysInTheLaunchLogWhyNothingCanStart) {
    struct Case {
        const char* name;
        bool jar;
        bool registered; // the fake java is registered
        bool runnable;   // the registered java can be run
        std::vector<std::string> arguments;
        std::string problem;
    };
    const std::vector<Case> cases = {
        {"no java", true, false, true, {"-start"}, "startup: no Java runtime found"},
        {"no java, echo", true, false, true, {"-start", "-echo"}, "startup: no Java runtime found"},
        {"java not runnable", true, true, false, {"-start"}, "startup: cannot run "},
        {"no jars", false, true, true, {"-start"}, "startup: no jar files in "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(home_.lib());
        std::filesystem::create_directory(home_.lib());
        std::filesystem::remove(home_.log());
        if (c.jar) {
            home_.addEmptyJar("server.jar");
        }
        registry_.install(RootKey::currentUser,
                          {{u"17", (c.registered ? fakeJavaHome() : emptyFolder()).u16string()}});
        if (!c.runnable) {
            std::ofstream(fakeJavaHome() / "bin" / "java", std::ios::trunc) << "\x7f"
                                                                            << "ELF junk";
        }

        run(c.arguments, emptyFolder().string());

        const std::string log = testing::readFile(home_.log());
        EXPECT_NE(log.find("\n" + c.problem), std::string::npos) << log;
        EXPECT_EQ(log.find("   java\n") != std::string::npos, !c.registered) << log;
        writeFakeJava(fakeJavaHome() / "bin" / "java");
    }
}

class StartupInAColonHomeTest : public StartupProgramTest {
protected:
    StartupInAColonHomeTest() : StartupProgramTest("server:home") {}
};

// Java splits its class path and library path at ":", so a home whose path
// holds one is named relative to the working folder, which is the home.
TEST_F(StartupInAColonHomeTest, NamesLibRelativeToTheHome) {
    home_.addEmptyJar("server.jar");
    installFakeJava();
    const auto started = run({"-start"}, emptyFolder().string());
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].workingFolder, home_.home().string());
    EXPECT_EQ(
        started[0].arguments,
        (std::vector<std::string>{"-Xmx64m", "-Xms8m", "-XX:-ShrinkHeapInSteps", "-XX:+UseSerialGC",
                                  "-XX:+ExitOnOutOfMemoryError", "-cp", "lib/server.jar",
                                  "-Dtomcat.home=" + home_.home().string(), "-Daltlogging=1",
                                  "-Djava.library.path=lib", "org.apache.tomcat.startup.Tomcat"}));
    EXPECT_TRUE(std::filesystem::exists(home_.log())) << "a start says what it runs";
}

// What a start writes is the user's, in the user's state folder, private
// from the start; the program folder gets nothing.
TEST_F(StartupProgramTest, WritesTheLaunchLogPrivatelyAndNothingIntoTheProgramFolder) {
    home_.addEmptyJar("server.jar");
    installFakeJava();
    const auto started = run({"-start", "-echo"}, emptyFolder().string());
    ASSERT_EQ(started.size(), 1u);
    namespace fs = std::filesystem;
    EXPECT_EQ(fs::status(home_.userState()).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(home_.log()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    std::vector<std::string> homeEntries;
    for (const auto& entry : fs::directory_iterator(home_.home())) {
        homeEntries.push_back(entry.path().filename().string());
    }
    std::sort(homeEntries.begin(), homeEntries.end());
    EXPECT_EQ(homeEntries, (std::vector<std::string>{"bin", "lib"}));
}

} // namespace
} // namespace orvane::launcher
