#include "ScriptedHttpServer.h"

#include <gtest/gtest.h>
#include <optional>
#include <orvane/platform/http/HttpConnection.h>
#include <orvane/platform/http/HttpRequest.h>

namespace orvane::platform::http {
namespace {

using namespace std::chrono_literals;
using namespace testing;

// Short enough to keep time-out cases quick; the cases that must not time
// out use the generous set.
constexpr Timeouts kQuick{2s, 300ms, 300ms, 300ms};
constexpr Timeouts kGenerous{10s, 10s, 10s, 10s};
// The header comes, however long a loaded machine keeps the server from
// writing it; only the body, which stalls, is waited for briefly.
constexpr Timeouts kQuickBody{10s, 10s, 10s, 300ms};
// Every phase generous, the exchange as a whole short: long enough for a
// loaded machine to begin the answer, far shorter than a drip (below).
constexpr Timeouts kShortTotal{10s, 10s, 10s, 10s, 5s};
// A drip of this many bytes lasts at least 20 s.
constexpr std::size_t kLongDrip = 1000;

std::string request(std::uint16_t port, std::size_t bodySize = 5) {
    HttpRequest r;
    r.method = "POST";
    r.host = "127.0.0.1";
    r.port = port;
    r.target = "/XMLRPC/RPC";
    r.body = std::string(bodySize, 'x');
    return *r.bytes();
}

struct Result {
    Outcome outcome;
    std::string header;
    std::string body;
};

// Runs every phase in order and stops at the first that fails.
Result exchange(std::uint16_t port, const std::string& bytes, const Timeouts& timeouts,
                std::size_t maxBody = kMaxBodySize) {
    HttpConnection connection(timeouts, maxBody);
    Result result;
    result.outcome = connection.open("127.0.0.1", port);
    if (result.outcome.ok()) {
        result.outcome = connection.send(bytes);
    }
    if (result.outcome.ok()) {
        result.outcome = connection.receiveHeader();
    }
    result.header = connection.rawHeader();
    if (result.outcome.ok()) {
        result.outcome = connection.receiveBody(result.body);
    }
    return result;
}

struct Case {
    const char* name;
    std::vector<Step> script;
    Phase phase;
    Failure failure;
    std::string body = {};
    Timeouts timeouts = kGenerous;
    std::size_t maxBody = kMaxBodySize;
    std::size_t requestSize = 5;
};

const std::string kOkHead = "HTTP/1.1 200 OK\r\n";

TEST(HttpConnectionTest, EachPhaseReportsItsOwnOutcome) {
    const std::string hugeHeader = kOkHead + std::string(kMaxHeaderSize, 'h');
    const Case cases[] = {
        {"body of the announced length",
         {readRequest(), write(kOkHead + "Content-Length: 5\r\n\r\nhello")},
         Phase::body,
         Failure::none,
         "hello"},
        {"bytes past the announced length are dropped",
         {readRequest(), write(kOkHead + "Content-Length: 5\r\n\r\nhello world")},
         Phase::body,
         Failure::none,
         "hello"},
        {"no length: read to the end",
         {readRequest(), write(kOkHead + "\r\nto the end"), closeConnection()},
         Phase::body,
         Failure::none,
         "to the end"},
        {"empty body",
         {readRequest(), write(kOkHead + "Content-Length: 0\r\n\r\n"), holdOpen()},
         Phase::body,
         Failure::none},
        {"nothing answers",
         {readRequest(), holdOpen()},
         Phase::header,
         Failure::timedOut,
         {},
         kQuick},
        {"server never reads the request",
         {stall()},
         Phase::send,
         Failure::timedOut,
         {},
         kQuick,
         kMaxBodySize,
         64u << 20},
        {"closed before the header",
         {readRequest(), closeConnection()},
         Phase::header,
         Failure::closed},
        {"reset before the header",
         {readRequest(), resetConnection()},
         Phase::header,
         Failure::reset},
        {"header stops half-way",
         {readRequest(), write("HTTP/1.1 200 OK\r\nServ"), holdOpen()},
         Phase::header,
         Failure::timedOut,
         {},
         kQuick},
        {"header without an end",
         {readRequest(), write(hugeHeader), holdOpen()},
         Phase::header,
         Failure::tooLarge},
        {"short body then close",
         {readRequest(), write(kOkHead + "Content-Length: 10\r\n\r\nabc"), closeConnection()},
         Phase::body,
         Failure::closed},
        {"short body then reset",
         {readRequest(), write(kOkHead + "Content-Length: 10\r\n\r\nabc"), resetConnection()},
         Phase::body,
         Failure::reset},
        {"body stalls",
         {readRequest(), write(kOkHead + "Content-Length: 10\r\n\r\nabc"), holdOpen()},
         Phase::body,
         Failure::timedOut,
         {},
         kQuickBody},
        {"length with letters",
         {readRequest(), write(kOkHead + "Content-Length: 12abc\r\n\r\nabc"), holdOpen()},
         Phase::body,
         Failure::badContentLength},
        {"length above the cap",
         {readRequest(), write(kOkHead + "Content-Length: 17\r\n\r\nabc"), holdOpen()},
         Phase::body,
         Failure::tooLarge,
         {},
         kGenerous,
         16},
        {"no length and more than the cap",
         {readRequest(), write(kOkHead + "\r\n" + std::string(17, 'b')), closeConnection()},
         Phase::body,
         Failure::tooLarge,
         {},
         kGenerous,
         16},
        {"header ends in bare LFs",
         {readRequest(), write("HTTP/1.1 200 OK\nContent-Length: 5\n\nhello"), holdOpen()},
         Phase::body,
         Failure::none,
         "hello"},
        {"header ends in a bare LF after CRLF lines",
         {readRequest(), write(kOkHead + "Content-Length: 5\r\n\nhello"), holdOpen()},
         Phase::body,
         Failure::none,
         "hello"},
        {"header end split across reads",
         {readRequest(), write(kOkHead + "Content-Length: 2\r\n\r"), drip("\nok"), holdOpen()},
         Phase::body,
         Failure::none,
         "ok"},
        {"a server dripping its header runs into the total time-out",
         {readRequest(), write(kOkHead + "X-Slow: "), drip(std::string(kLongDrip, 'x')),
          write("\r\nContent-Length: 2\r\n\r\nok"), holdOpen()},
         Phase::header,
         Failure::timedOut,
         {},
         kShortTotal},
        {"a server dripping its body runs into the total time-out",
         {readRequest(), write(kOkHead + "Content-Length: 1000\r\n\r\n"),
          drip(std::string(kLongDrip, 'x')), holdOpen()},
         Phase::body,
         Failure::timedOut,
         {},
         kShortTotal},
        {"chunked transfer is refused, not passed on with its framing",
         {readRequest(),
          write(kOkHead + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"),
          closeConnection()},
         Phase::body,
         Failure::transferCoding},
        {"no length and exactly the cap",
         {readRequest(), write(kOkHead + "\r\n" + std::string(16, 'b')), closeConnection()},
         Phase::body,
         Failure::none,
         std::string(16, 'b'),
         kGenerous,
         16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHttpServer server(c.script);
        const Result result =
            exchange(server.port(), request(server.port(), c.requestSize), c.timeouts, c.maxBody);
        server.release();
        EXPECT_EQ(result.outcome.phase, c.phase) << result.outcome.describe();
        EXPECT_EQ(result.outcome.failure, c.failure) << result.outcome.describe();
        EXPECT_EQ(result.body, c.body);
    }
}

TEST(HttpConnectionTest, RefusedConnectFailsInTheConnectPhase) {
    HttpConnection connection(kGenerous);
    const Outcome outcome = connection.open("127.0.0.1", closedPort());
    EXPECT_EQ(outcome.phase, Phase::connect);
    EXPECT_EQ(outcome.failure, Failure::refused);
    EXPECT_EQ(outcome.systemError, ECONNREFUSED);
}

TEST(HttpConnectionTest, LocalhostMeansIPv4Loopback) {
    ScriptedHttpServer server({readRequest(), write(kOkHead + "Content-Length: 2\r\n\r\nok")});
    HttpConnection connection(kGenerous);
    ASSERT_TRUE(connection.open("localhost", server.port()).ok());
    ASSERT_TRUE(connection.send(request(server.port())).ok());
    ASSERT_TRUE(connection.receiveHeader().ok());
    std::string body;
    EXPECT_TRUE(connection.receiveBody(body).ok());
    EXPECT_EQ(body, "ok");
}

TEST(HttpConnectionTest, UnknownHostFailsBeforeAnyConnect) {
    HttpConnection connection(kGenerous);
    EXPECT_EQ(connection.open("no-such-host.invalid", 80).failure, Failure::badAddress);
}

TEST(HttpConnectionTest, AnswerSentBeforeAResetDuringSendIsStillRead) {
    // The server answers after the header and drops the connection with
    // most of a large body unread, so the client's send ends in a reset
    // while the answer waits in its receive buffer.
    const std::string answer = kOkHead + "Content-Length: 2\r\n\r\nhi";
    ScriptedHttpServer server({readHeader(), write(answer), resetConnection()});
    HttpConnection connection(kGenerous);
    ASSERT_TRUE(connection.open("127.0.0.1", server.port()).ok());
    const Outcome sent = connection.send(request(server.port(), 32u << 20));
    EXPECT_EQ(sent.failure, Failure::reset) << sent.describe();
    ASSERT_TRUE(connection.receiveHeader().ok());
    EXPECT_EQ(connection.rawHeader(), kOkHead + "Content-Length: 2\r\n\r\n");
    std::string body;
    EXPECT_TRUE(connection.receiveBody(body).ok());
    EXPECT_EQ(body, "hi");
}

TEST(HttpConnectionTest, RawHeaderIsKeptByteForByte) {
    const std::string head = "HTTP/1.1 404 Not Found\r\nX-A:  b \r\nContent-Length: 0\r\n\r\n";
    ScriptedHttpServer server({readRequest(), write(head + "ignored")});
    const Result result = exchange(server.port(), request(server.port()), kGenerous);
    EXPECT_EQ(result.header, head);
    const auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], request(server.port()));
}

} // namespace
} // namespace orvane::platform::http
