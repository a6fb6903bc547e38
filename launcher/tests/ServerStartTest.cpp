// The whole start path with the real Java runtime: startup in a temporary
// server home starts the stand-in data server, which answers calls and
// announces itself to the windows of other processes; startup -stop ends it.

#include "BuiltServer.h"
#include "RegistryFixture.h"
#include "ServerHome.h"
#include "TaggedProcesses.h"
#include "TestSupport.h"
#include "vestrel/testing/Eventually.h"
#include "vestrel/testing/TempFolder.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <orvane/launcher/JavaRegistration.h>
#include <orvane/launcher/JavaRuntime.h>
#include <orvane/platform/http/HttpConnection.h>
#include <orvane/platform/http/HttpRequest.h>
#include <orvane/platform/http/ServerSecret.h>
#include <orvane/platform/process/Process.h>
#include <orvane/platform/winmsg/RegisteredMessages.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace orvane::launcher {
namespace {

using platform::registry::RootKey;
using platform::winmsg::testing::PeerProcess;
using testing::builtJavaExecutable;
using testing::builtServerLibraries;
using testing::freeLoopbackPort;
using testing::RegistryFixture;
using testing::ServerHome;
using testing::TaggedProcesses;
using vestrel::testing::eventually;
using vestrel::testing::TempFolder;

// A cold Java runtime on a busy machine can take a while.
constexpr auto serverDeadline = std::chrono::seconds(120);

// The answer body of one Echo.echo call to the server whose runtime folder
// is given, or the failure's description.
std::string echo(const std::filesystem::path& runtime, std::uint16_t port,
                 const std::string& word) {
    platform::http::HttpRequest request;
    request.method = "POST";
    request.host = "127.0.0.1";
    request.port = port;
    request.target = "/XMLRPC/RPC";
    request.contentType = "text/xml";
    request.secret =
        platform::http::readServerSecret(platform::http::serverSecretFile(runtime, port));
    request.body = "<?xml version=\"1.0\"?><methodCall><methodName>Echo.echo</methodName><params>"
                   "<param><value><string>" +
                   word + "</string></value></param></params></methodCall>";
    platform::http::HttpConnection connection(platform::http::Timeouts{});
    std::string body;
    for (auto outcome : {connection.open(request.host, port), connection.send(*request.bytes()),
                         connection.receiveHeader(), connection.receiveBody(body)}) {
        if (!outcome.ok()) {
            return "failed: " + outcome.describe();
        }
    }
    return body;
}

// A runtime of this machine that keeps a class-data archive by itself
// (feature release 19 on), if there is one.
std::optional<InstalledRuntime> selfArchivingRuntime() {
    for (const auto& runtime : findInstalledRuntimes(systemJavaFolder)) {
        if (const auto release = javaFeatureRelease(runtime.version); release && *release >= 19) {
            return runtime;
        }
    }
    return std::nullopt;
}

// The runtime's report of itself, as `jcmd` asks it; empty when it could
// not attach.
std::string vmInfo(pid_t process, const std::string& javaHome) {
    platform::process::SpawnOptions options;
    options.standardInput = platform::process::Stream::null;
    options.standardOutput = platform::process::Stream::pipe;
    options.standardError = platform::process::Stream::null;
    platform::process::Process jcmd;
    // The tool gives up attaching after 10 s by default, which a loaded
    // machine can take to start the server's attach listener.
    if (platform::process::Process::spawn(
            std::filesystem::path(javaHome) / "bin" / "jcmd",
            {"-J-Dsun.tools.attach.attachTimeout=600000", std::to_string(process), "VM.info"},
            options, jcmd)) {
        return {};
    }
    const auto output = jcmd.takeStandardOutput();
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = ::read(output.get(), buffer, sizeof buffer)) > 0;) {
        report.append(buffer, static_cast<std::size_t>(n));
    }
    jcmd.wait();
    return report;
}

// Whether the runtime of the process runs from an archive of the
// application's classes besides its own base archive, as its report of
// itself says: the span it maps for its archives ends further than the base
// archive's with one of the application's.
bool runsFromApplicationArchive(pid_t process, const std::string& javaHome) {
    std::string report;
    if (!eventually(
            [&] {
                report = vmInfo(process, javaHome);
                return report.find("vm_info:") != std::string::npos;
            },
            serverDeadline)) {
        return false;
    }
    // "CDS archive(s) mapped at: [start-end of the base-end of all)"
    const std::string mark = "CDS archive(s) mapped at: [";
    const auto at = report.find(mark);
    if (at == std::string::npos) {
        return false;
    }
    std::istringstream span(report.substr(at + mark.size()));
    std::string start;
    std::string baseEnd;
    std::string end;
    std::getline(span, start, '-');
    std::getline(span, baseEnd, '-');
    std::getline(span, end, ')');
    return !end.empty() && baseEnd != end;
}

// Whether one of the processes maps the file.
bool mapsFile(const std::vector<pid_t>& processes, const std::filesystem::path& file) {
    for (const pid_t process : processes) {
        std::ifstream maps("/proc/" + std::to_string(process) + "/maps");
        for (std::string line; std::getline(maps, line);) {
            if (line.size() >= file.string().size() &&
                line.compare(line.size() - file.string().size(), std::string::npos,
                             file.string()) == 0) {
                return true;
            }
        }
    }
    return false;
}

class ServerStartTest : public ::testing::Test {
protected:
    ServerStartTest() : tagged_(folder_.path().string()) {
        for (const auto& file : std::filesystem::directory_iterator(builtServerLibraries())) {
            home_.addToLib(file.path());
        }
        // The Java runtime comes from the registry; PATH offers none.
        const auto java = builtJavaExecutable();
        registry_.install(RootKey::currentUser,
                          {{u"17", java.parent_path().parent_path().u16string()}});
        std::filesystem::create_directory(runtime());
        std::filesystem::permissions(runtime(), std::filesystem::perms::owner_all);
        std::filesystem::create_directory(folder_.path() / "empty");
        environment_ = registry_.environment();
        environment_.emplace_back("PATH", (folder_.path() / "empty").string());
        environment_.emplace_back("ORVANE_RUNTIME_DIR", runtime().string());
        environment_.emplace_back("ORVANE_STANDIN_PORT", std::to_string(port_));
    }

    // What startup and the processes it starts get: the peer must not carry
    // the tag, or it would count as a server process left behind.
    std::vector<std::pair<std::string, std::string>> tagged() const {
        auto environment = environment_;
        environment.emplace_back(TaggedProcesses::variable, tagged_.tag());
        return environment;
    }

    ~ServerStartTest() override { tagged_.killAll(); }

    std::filesystem::path runtime() const { return folder_.path() / "runtime"; }

    // Whether the server on the fixture's port answers a call.
    bool answers() const {
        return echo(runtime(), port_, "hello").find("<string>hello</string>") != std::string::npos;
    }

    // Records a runtime of this machine that keeps a class-data archive by
    // itself, the highest version over the fixture's "17"; false when there
    // is none.
    bool useSelfArchivingRuntime() {
        const auto found = selfArchivingRuntime();
        if (found) {
            registry_.install(
                RootKey::currentUser,
                {{found->version, std::filesystem::path(found->javaHome).u16string()}});
        }
        if (found) {
            archivingJavaHome_ = found->javaHome;
        }
        return found.has_value();
    }

    TempFolder folder_;
    RegistryFixture registry_;
    ServerHome home_;
    TaggedProcesses tagged_;
    std::uint16_t port_ = freeLoopbackPort();
    std::vector<std::pair<std::string, std::string>> environment_;
    std::string archivingJavaHome_;
};

TEST_F(ServerStartTest, StartsTheServerThatAnnouncesItselfAndStopsIt) {
    // A window of another process that prints every message it gets.
    auto window = PeerProcess::start(
        {"serve", "--class", "OrvaneLauncherTest", "--register", "orvane"}, -1, environment_);
    ASSERT_TRUE(window) << "cannot start the peer";
    const auto hwnd = window->waitReady();
    ASSERT_NE(hwnd, 0u) << "the peer did not open its window";

    home_.runStartup({"-start", "-echo"}, tagged());

    const auto line = window->readLine(serverDeadline);
    ASSERT_TRUE(line.has_value()) << "no ready broadcast; launch log:\n"
                                  << testing::readFile(home_.log());
    std::ostringstream expected;
    expected << "POST " << hwnd << " " << platform::winmsg::registerWindowMessage("orvane") << " "
             << 0x1234 << " " << 0x4321;
    EXPECT_EQ(*line, expected.str());
    EXPECT_TRUE(answers());

    home_.runStartup({"-stop"}, tagged());
    EXPECT_TRUE(tagged_.waitUntilGone(serverDeadline)) << "the server is still running";
    EXPECT_EQ(echo(runtime(), port_, "hello").rfind("failed: ", 0), 0u);
}

// A stop that comes while the server is still starting (a start and a stop
// run back to back) waits for it rather than finding nothing to stop.
TEST_F(ServerStartTest, AStopRightAfterTheStartEndsTheStartingServer) {
    // The server waits a while before it binds its port, as on a busy machine.
    auto slowStart = tagged();
    slowStart.emplace_back("JAVA_TOOL_OPTIONS", "-Dorvane.standin.startDelayMillis=3000");
    home_.runStartup({"-start"}, slowStart);
    home_.runStartup({"-stop"}, tagged());
    EXPECT_TRUE(tagged_.waitUntilGone(serverDeadline)) << "the server is still running";
    EXPECT_EQ(echo(runtime(), port_, "hello").rfind("failed: ", 0), 0u);
}

// A stop and a start right after it, as a restart does: the launcher waits
// for neither runtime, so they run side by side. Every stop ends the server
// it found, and every start leaves exactly one server, which answers; the
// store's lock and the port file are never taken by the server that ends.
TEST_F(ServerStartTest, EveryStopThenStartLeavesExactlyOneNewServer) {
    home_.runStartup({"-start"}, tagged());
    const auto oneServer = [&](pid_t previous) {
        const auto running = tagged_.find();
        return running.size() == 1 && running[0] != previous && answers() &&
               testing::readFile(home_.userState() / "standin.port") ==
                   std::to_string(port_) + "\n";
    };
    ASSERT_TRUE(eventually([&] { return oneServer(0); }, serverDeadline))
        << testing::readFile(home_.serverLog());
    for (int round = 0; round < 20; ++round) {
        const pid_t previous = tagged_.find().front();
        home_.runStartup({"-stop"}, tagged());
        home_.runStartup({"-start"}, tagged());
        ASSERT_TRUE(eventually([&] { return oneServer(previous); }, serverDeadline))
            << "round " << round << ": " << tagged_.find().size() << " processes\n"
            << testing::readFile(home_.serverLog());
    }
    home_.runStartup({"-stop"}, tagged());
    EXPECT_TRUE(tagged_.waitUntilGone(serverDeadline)) << "the server is still running";
}

// A runtime that keeps the archive by itself writes it when the server ends
// and maps it when the server starts again; the stop leaves it alone. What a
// write cut short left behind is not kept: given it, the runtime would map
// no archive and never write one.
TEST_F(ServerStartTest, TheServerStartsAgainFromTheClassArchiveItsLastRunWrote) {
    if (!useSelfArchivingRuntime()) {
        GTEST_SKIP() << "no Java runtime of feature release 19 or later in " << systemJavaFolder;
    }
    const auto archive = home_.userCache() / "classes.jsa";
    std::filesystem::create_directories(archive.parent_path());
    std::filesystem::permissions(archive.parent_path(), std::filesystem::perms::owner_all);
    std::ofstream(archive, std::ios::binary) << std::string(4096, '\0');

    home_.runStartup({"-start"}, tagged());
    ASSERT_TRUE(eventually([&] { return answers(); }, serverDeadline))
        << "the server did not answer; launch log:\n"
        << testing::readFile(home_.log());
    EXPECT_NE(testing::readFile(home_.log()).find("-XX:SharedArchiveFile=\"" + archive.string()),
              std::string::npos);
    home_.runStartup({"-stop"}, tagged());
    ASSERT_TRUE(tagged_.waitUntilGone(serverDeadline)) << "the server is still running";
    ASSERT_TRUE(std::filesystem::is_regular_file(archive)) << "no archive at the server's end";

    home_.runStartup({"-start"}, tagged());
    ASSERT_TRUE(eventually([&] { return answers(); }, serverDeadline))
        << "the server did not answer from its archive; launch log:\n"
        << testing::readFile(home_.log());
    EXPECT_TRUE(mapsFile(tagged_.find(), archive))
        << "the server's runtime does not map " << archive;
    home_.runStartup({"-stop"}, tagged());
    EXPECT_TRUE(tagged_.waitUntilGone(serverDeadline)) << "the server is still running";
}

// After an update of the server's jar the runtime cannot use the archive
// its last run wrote, and would never write another: the next start runs
// without it and writes it anew for the new jar, which the start after maps.
TEST_F(ServerStartTest, AnUpdatedServerWritesItsClassArchiveAnew) {
    if (!useSelfArchivingRuntime()) {
        GTEST_SKIP() << "no Java runtime of feature release 19 or later in " << systemJavaFolder;
    }
    const auto archive = home_.userCache() / "classes.jsa";
    // Whether the server's runtime ran from the archive.
    const auto runOnce = [&](const char* when) {
        home_.runStartup({"-start"}, tagged());
        EXPECT_TRUE(eventually([&] { return answers(); }, serverDeadline))
            << "the server did not answer " << when << "; launch log:\n"
            << testing::readFile(home_.log());
        const auto server = tagged_.find();
        const bool mapped =
            server.size() == 1 && runsFromApplicationArchive(server[0], archivingJavaHome_);
        home_.runStartup({"-stop"}, tagged());
        EXPECT_TRUE(tagged_.waitUntilGone(serverDeadline)) << "the server is still running";
        return mapped;
    };
    runOnce("at its first start");
    ASSERT_TRUE(std::filesystem::is_regular_file(archive)) << "no archive at the server's end";
    // Every jar the runtime checks is in the facts kept beside it, the one the
    // server's jar names in its manifest too.
    const std::string facts = testing::readFile(archive.string() + ".jars");
    for (const auto& jar : std::filesystem::directory_iterator(home_.lib())) {
        if (jar.path().extension() == ".jar") {
            EXPECT_NE(facts.find(" " + jar.path().string() + "\n"), std::string::npos)
                << jar.path() << " is not in\n"
                << facts;
        }
    }
    if (const char* named = std::getenv("ORVANE_SERVER_MANIFEST_JAR"); named && *named) {
        EXPECT_NE(facts.find(std::string(" ") + named + "\n"), std::string::npos)
            << named << " is not in\n"
            << facts;
    }
    ASSERT_TRUE(runOnce("from its archive")) << "the server's runtime does not map " << archive;

    const auto jar = home_.lib() / "orvane-standin.jar";
    std::filesystem::last_write_time(jar, std::filesystem::last_write_time(jar) +
                                              std::chrono::seconds(10));
    EXPECT_FALSE(runOnce("after the update"));
    ASSERT_TRUE(std::filesystem::is_regular_file(archive)) << "no archive after the update";
    EXPECT_TRUE(runOnce("from the updated archive"))
        << "the updated server's runtime does not map " << archive;
}

// A start while the server runs starts nothing (the watcher sends one
// whenever a call fails): it says so in the launch log, and the running
// server's runtime still writes into standin.out, where its user looks, not
// into a file moved aside or gone.
TEST_F(ServerStartTest, StartsBesideTheRunningServerLeaveItsOutputInPlace) {
    home_.runStartup({"-start"}, tagged());
    ASSERT_TRUE(eventually([&] { return answers(); }, serverDeadline))
        << testing::readFile(home_.serverLog());
    const auto server = tagged_.find();
    ASSERT_EQ(server.size(), 1u);
    const auto output = home_.userState() / "standin.out";
    for (int start = 1; start <= 2; ++start) {
        std::filesystem::remove(home_.log());
        home_.runStartup({"-start"}, tagged());
        EXPECT_NE(testing::readFile(home_.log())
                      .find("(process " + std::to_string(server[0]) + "); this start starts none"),
                  std::string::npos)
            << testing::readFile(home_.log());
        EXPECT_EQ(tagged_.find(), server);
    }

    // The runtime writes its threads to its standard output when asked.
    ASSERT_EQ(::kill(server[0], SIGQUIT), 0);
    EXPECT_TRUE(eventually(
        [&] { return testing::readFile(output).find("Full thread dump") != std::string::npos; },
        serverDeadline))
        << "standin.out:\n"
        << testing::readFile(output);
    EXPECT_TRUE(eventually(
        [&] {
            return testing::readFile(output).find("orvane-standin ready port=" +
                                                  std::to_string(port_)) != std::string::npos;
        },
        serverDeadline));
    home_.runStartup({"-stop"}, tagged());
    EXPECT_TRUE(tagged_.waitUntilGone(serverDeadline)) << "the server is still running";
}

// Two starts close together, as the watcher and the main program may send
// them: whatever the gap, one server runs, and its output is whole in
// standin.out (its ready line there, nothing moved aside); the start that
// came second touched none of it.
TEST_F(ServerStartTest, TwoStartsAtAnyGapLeaveOneServerWithItsOutputWhole) {
    using namespace std::chrono_literals;
    const auto output = home_.userState() / "standin.out";
    for (const auto gap : {0ms, 50ms, 100ms, 250ms}) {
        SCOPED_TRACE(::testing::Message() << "gap " << gap.count() << " ms");
        std::filesystem::remove(output);
        std::filesystem::remove(home_.userState() / "standin.out.1");
        auto first = home_.spawnStartup({"-start"}, tagged());
        // The gap is the scenario itself, not a wait for a state.
        std::this_thread::sleep_for(gap);
        auto second = home_.spawnStartup({"-start"}, tagged());
        for (auto* startup : {&first, &second}) {
            const auto status = startup->waitFor(30s);
            ASSERT_TRUE(status.has_value()) << "startup did not end";
            EXPECT_EQ(*status, (platform::process::ExitStatus{false, 0}));
        }
        ASSERT_TRUE(eventually([&] { return answers(); }, serverDeadline))
            << testing::readFile(home_.serverLog());
        const auto servers = tagged_.find();
        EXPECT_EQ(servers.size(), 1u);
        // The server answers a moment before it says it is ready.
        const std::string ready = "orvane-standin ready port=" + std::to_string(port_);
        EXPECT_TRUE(
            eventually([&] { return testing::readFile(output).find(ready) != std::string::npos; },
                       serverDeadline))
            << "standin.out:\n"
            << testing::readFile(output);
        const std::string text = testing::readFile(output);
        EXPECT_EQ(text.find("serves nothing"), std::string::npos) << text;
        EXPECT_EQ(testing::readFile(home_.userState() / "standin.out.1").find("ready port="),
                  std::string::npos)
            << "the running server's output was moved aside";
        home_.runStartup({"-stop"}, tagged());
        ASSERT_TRUE(tagged_.waitUntilGone(serverDeadline)) << "the server is still running";
    }
}

// What the runtime writes of itself that is no fault (what it left out of
// the class archive it wrote at the server's end) stays out of standin.out,
// where the user is sent to read why a server ended or never started; a
// runtime that cannot start still says so there.
TEST_F(ServerStartTest, TheServerOutputHoldsFaultsAndNotTheRuntimesArchiveNotes) {
    if (!useSelfArchivingRuntime()) {
        GTEST_SKIP() << "no Java runtime of feature release 19 or later in " << systemJavaFolder;
    }
    const auto output = home_.userState() / "standin.out";

    home_.runStartup({"-start"}, tagged());
    ASSERT_TRUE(eventually([&] { return answers(); }, serverDeadline))
        << testing::readFile(home_.log());
    home_.runStartup({"-stop"}, tagged());
    ASSERT_TRUE(tagged_.waitUntilGone(serverDeadline)) << "the server is still running";
    ASSERT_TRUE(std::filesystem::is_regular_file(home_.userCache() / "classes.jsa"))
        << "no archive written at the server's end";
    const std::string stopped = testing::readFile(output);
    EXPECT_NE(stopped.find("orvane-standin ready port="), std::string::npos) << stopped;
    EXPECT_EQ(stopped.find("[cds"), std::string::npos) << stopped;

    auto failing = tagged();
    failing.emplace_back("JAVA_TOOL_OPTIONS", "-XX:+NoSuchOptionOfTheRuntime");
    home_.runStartup({"-start"}, failing);
    ASSERT_TRUE(tagged_.waitUntilGone(serverDeadline)) << "the runtime still runs";
    const std::string failed = testing::readFile(output);
    EXPECT_NE(failed.find("NoSuchOptionOfTheRuntime"), std::string::npos) << failed;
    EXPECT_NE(failed.find("Could not create the Java Virtual Machine"), std::string::npos)
        << failed;
}

} // namespace
} // namespace orvane::launcher
