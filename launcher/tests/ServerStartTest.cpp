// The whole start path with the real Java runtime: startup in a temporary
// server home starts the stand-in data server, which answers calls and
// announces itself to the windows of other processes; startup -stop ends it.

#include "BuiltServer.h"
#include "RegistryFixture.h"
#include "ServerHome.h"
#include "TaggedProcesses.h"
#include "TestSupport.h"
#include "vestrel/testing/TempFolder.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <orvane/platform/http/HttpConnection.h>
#include <orvane/platform/http/HttpRequest.h>
#include <orvane/platform/winmsg/RegisteredMessages.h>
#include <sstream>
#include <sys/socket.h>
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
using vestrel::testing::TempFolder;

// A cold Java runtime on a busy machine can take a while.
constexpr auto serverDeadline = std::chrono::seconds(120);

// The answer body of one Echo.echo call, or the failure's description.
std::string echo(std::uint16_t port, const std::string& word) {
    platform::http::HttpRequest request;
    request.method = "POST";
    request.host = "127.0.0.1";
    request.port = port;
    request.target = "/XMLRPC/RPC";
    request.contentType = "text/xml";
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

    TempFolder folder_;
    RegistryFixture registry_;
    ServerHome home_;
    TaggedProcesses tagged_;
    std::uint16_t port_ = freeLoopbackPort();
    std::vector<std::pair<std::string, std::string>> environment_;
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
    EXPECT_NE(echo(port_, "hello").find("<string>hello</string>"), std::string::npos);

    home_.runStartup({"-stop"}, tagged());
    EXPECT_TRUE(tagged_.waitUntilGone(serverDeadline)) << "the server is still running";
    EXPECT_EQ(echo(port_, "hello").rfind("failed: ", 0), 0u);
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
    EXPECT_EQ(echo(port_, "hello").rfind("failed: ", 0), 0u);
}

} // namespace
} // namespace orvane::launcher
