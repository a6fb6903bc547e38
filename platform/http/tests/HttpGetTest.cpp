#include "ScriptedHttpServer.h"

#include <gtest/gtest.h>
#include <orvane/platform/http/HttpGet.h>

namespace orvane::platform::http {
namespace {

using namespace std::chrono_literals;
using namespace testing;

constexpr Timeouts kGenerous{10s, 10s, 10s, 10s};

TEST(HttpGetTest, ReturnsOnceTheAnswerBeginsWithoutReadingTheBody) {
    // The body never ends; a GET that read it would wait for ever.
    ScriptedHttpServer server({readRequest(),
                               write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\npartial"),
                               holdOpen()});
    const Outcome outcome =
        sendGet("127.0.0.1", server.port(), "/outlook/servlet/outlook/troll", kGenerous);
    EXPECT_TRUE(outcome.ok()) << outcome.describe();
    const auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], "GET /outlook/servlet/outlook/troll HTTP/1.1\r\n"
                           "Host: 127.0.0.1:" +
                               std::to_string(server.port()) +
                               "\r\n"
                               "Connection: close\r\n"
                               "\r\n");
}

TEST(HttpGetTest, FailuresKeepTheirPhase) {
    const Outcome refused = sendGet("127.0.0.1", closedPort(), "/", kGenerous);
    EXPECT_EQ(refused.phase, Phase::connect);
    EXPECT_EQ(refused.failure, Failure::refused);

    const Outcome bad = sendGet("127.0.0.1", closedPort(), "/a b", kGenerous);
    EXPECT_EQ(bad.failure, Failure::badRequest);
}

} // namespace
} // namespace orvane::platform::http
