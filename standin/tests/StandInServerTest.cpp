#include "orvane/standin/StandInServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <orvane/platform/http/ServerSecret.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace orvane::standin {
namespace {

// Posts one XML-RPC body to the server's path and answers the whole HTTP response.
std::string post(int port, const std::string& body) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return "socket failed";
    }
    timeval timeout{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string response;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        std::string request =
            "POST /XMLRPC/RPC HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
            "\r\nContent-Type: text/xml\r\nConnection: close\r\n" + platform::http::kSecretHeader +
            ": " + platform::http::serverSecret(static_cast<std::uint16_t>(port)) +
            "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[4096];
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
            response.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return response;
}

std::string echoCall(int value) {
    return "<?xml version=\"1.0\"?><methodCall><methodName>Echo.echo</methodName><params><param>"
           "<value><int>" +
           std::to_string(value) + "</int></value></param></params></methodCall>";
}

int portOf(const std::string& url) {
    const std::string prefix = "http://127.0.0.1:";
    if (url.rfind(prefix, 0) != 0) {
        return 0;
    }
    return std::atoi(url.c_str() + prefix.size());
}

TEST(StandInServerTest, StartsOnAFreePortAndAnswers) {
    StandInServer a;
    StandInServer b;
    EXPECT_NE(a.port(), b.port());
    EXPECT_EQ(a.url(), "http://127.0.0.1:" + std::to_string(a.port()) + "/XMLRPC/RPC");
    std::string response = post(a.port(), echoCall(4711));
    EXPECT_NE(response.find("HTTP/1.1 200"), std::string::npos) << response;
    EXPECT_NE(response.find("<int>4711</int>"), std::string::npos) << response;
}

TEST(StandInServerTest, DestructorStopsAndReapsTheServer) {
    pid_t pid;
    int port;
    {
        StandInServer server;
        pid = server.pid();
        port = server.port();
        ASSERT_GT(pid, 0);
    }
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_EQ(post(port, echoCall(1)), "");
}

TEST(StandInServerTest, AServerThatCannotStartIsReported) {
    StandInOptions options;
    options.fixtureFile = "/nonexistent/seed.xml";
    EXPECT_THROW(StandInServer server(options), std::runtime_error);
}

TEST(StandInServerTest, TestControlFollowsTheOptions) {
    const std::string reset =
        "<?xml version=\"1.0\"?><methodCall><methodName>StandIn.reset</methodName>"
        "</methodCall>";
    StandInServer on;
    EXPECT_NE(post(on.port(), reset).find("<boolean>1</boolean>"), std::string::npos);
    StandInOptions options;
    options.testControl = false;
    StandInServer off(options);
    EXPECT_NE(post(off.port(), reset).find("<name>faultCode</name>"), std::string::npos);
}

// The Java runtime's arguments of a running process, one per element.
std::vector<std::string> runtimeArguments(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    for (std::string argument; std::getline(file, argument, '\0');) {
        arguments.push_back(argument);
    }
    return arguments;
}

TEST(StandInServerTest, TheRuntimeFlagsFollowTheOptions) {
    struct Case {
        bool launcherRuntime;
        std::vector<std::string> flags;
    };
    const std::vector<Case> cases{
        {false, {"-Xmx128m", "-XX:+UseSerialGC", "-XX:TieredStopAtLevel=1"}},
        {true,
         {"-Xmx64m", "-Xms8m", "-XX:-ShrinkHeapInSteps", "-XX:+UseSerialGC",
          "-XX:+ExitOnOutOfMemoryError"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.launcherRuntime);
        StandInOptions options;
        options.launcherRuntime = c.launcherRuntime;
        StandInServer server(options);
        const std::vector<std::string> arguments = runtimeArguments(server.pid());
        ASSERT_GT(arguments.size(), c.flags.size());
        // The flags, and no others, between the runtime and its jar.
        EXPECT_EQ(
            std::vector<std::string>(arguments.begin() + 1,
                                     arguments.begin() + 1 + static_cast<long>(c.flags.size())),
            c.flags);
        EXPECT_EQ(arguments[1 + c.flags.size()], "-jar");
        EXPECT_NE(post(server.port(), echoCall(3)).find("<int>3</int>"), std::string::npos);
    }
}

TEST(StandInServerTest, TheSharedFixtureReportsItsUrl) {
    std::string url = StandInServer::fixtureUrl();
    ASSERT_FALSE(url.empty()) << "ORVANE_STANDIN_URL_FILE does not name the fixture's URL file";
    EXPECT_NE(post(portOf(url), echoCall(99)).find("<int>99</int>"), std::string::npos);
}

} // namespace
} // namespace orvane::standin
