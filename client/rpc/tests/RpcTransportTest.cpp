#include "KeepAliveHttpServer.h"
#include "ScriptedHttpServer.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <orvane/model/WireText.h>
#include <orvane/rpc/RpcTransport.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using namespace platform::http::testing;
using platform::http::Timeouts;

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

struct Env {
    xmlrpc_env env;
    Env() { xmlrpc_env_init(&env); }
    ~Env() { xmlrpc_env_clean(&env); }
};

struct ValueRelease {
    void operator()(xmlrpc_value* value) const { xmlrpc_DECREF(value); }
};
using Value = std::unique_ptr<xmlrpc_value, ValueRelease>;

std::string response(const std::string& valueXml) {
    return "<?xml version=\"1.0\"?><methodResponse><params><param><value>" + valueXml +
           "</value></param></params></methodResponse>";
}

std::string answer(const std::string& statusLine, const std::string& body) {
    return statusLine +
           "\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

std::string ok(const std::string& body) {
    return answer("HTTP/1.1 200 OK", body);
}

const std::string kFaultDocument =
    "<?xml version=\"1.0\"?><methodResponse><fault><value><struct>"
    "<member><name>faultCode</name><value><int>7</int></value></member>"
    "<member><name>faultString</name><value><string>boom</string></value></member>"
    "</struct></value></fault></methodResponse>";

struct Outcome {
    int faultCode = 0;
    std::string faultText;
    std::string result;
};

// Calls Echo.echo with one string parameter and reads a string result, its
// carried characters restored.
Outcome callEcho(std::uint16_t port, const std::string& argument = "hi",
                 const std::string& query = "") {
    Env e;
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/XMLRPC/RPC" + query;
    const auto info = newServerInfo(&e.env, url.c_str());
    EXPECT_TRUE(info);
    Value params(xmlrpc_build_value(&e.env, "(s#)", argument.data(), argument.size()));
    Value result(callServer(&e.env, info.get(), "Echo.echo", params.get()));
    Outcome outcome;
    if (e.env.fault_occurred) {
        EXPECT_FALSE(result);
        EXPECT_NE(e.env.fault_string, nullptr);
        outcome.faultCode = e.env.fault_code;
        outcome.faultText = e.env.fault_string ? restoreCarriedUtf8(e.env.fault_string) : "";
        return outcome;
    }
    const char* text = nullptr;
    std::size_t length = 0;
    xmlrpc_read_string_lp(&e.env, result.get(), &length, &text);
    EXPECT_FALSE(e.env.fault_occurred);
    if (text != nullptr) {
        outcome.result = restoreCarriedUtf8(std::string_view(text, length));
        std::free(const_cast<char*>(text));
    }
    return outcome;
}

class RpcTransportTest : public ::testing::Test {
protected:
    void SetUp() override { startTransport(0, "OrvaneVovavAroziProxy", "1.01"); }
    void TearDown() override { setTransportTimeouts(Timeouts{}); }
};

constexpr const char* kCouldNotStart = "Could not start POST request";
constexpr const char* kNoData = "InternetReadFile returned no data";
constexpr const char* kAnyText = "(any)";

struct Case {
    const char* name;
    std::vector<Step> script; // empty: nobody listens
    int faultCode;
    std::string faultText; // or the result when faultCode is 0
    Timeouts timeouts = kGenerous;
    std::size_t argumentSize = 2; // large ones make the send outlast the server's patience
};

TEST_F(RpcTransportTest, EveryFailureMapsToItsFault) {
    const std::string bigValue(1u << 20, 'v'); // above xmlrpc-c's default XML limit
    const std::string longReason(200, 'r');
    // Far more than loopback can hold in flight (the client's send buffer,
    // at most 4 MiB by default, and the window of a server that reads
    // nothing), so the send is still going when the server gives up.
    const std::size_t huge = 16u << 20;
    std::string deep;
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    const Case cases[] = {
        {"result", {readRequest(), write(ok(response("<string>hello</string>")))}, 0, "hello"},
        {"answer above xmlrpc-c's default limit",
         {readRequest(), write(ok(response("<string>" + bigValue + "</string>")))},
         0,
         bigValue},
        {"nobody listens", {}, XMLRPC_INTERNAL_ERROR, kCouldNotStart},
        {"no answer in time",
         {readRequest(), holdOpen()},
         XMLRPC_INTERNAL_ERROR,
         kCouldNotStart,
         kQuick},
        {"request never read", {stall()}, XMLRPC_INTERNAL_ERROR, kCouldNotStart, kQuick, huge},
        {"closed before the header",
         {readRequest(), closeConnection()},
         XMLRPC_INTERNAL_ERROR,
         kCouldNotStart},
        {"reset before the header",
         {readRequest(), resetConnection()},
         XMLRPC_INTERNAL_ERROR,
         kCouldNotStart},
        {"reset while sending after the answer",
         {readHeader(), write(ok(response("<string>early</string>"))), resetConnection()},
         0,
         "early",
         kGenerous,
         huge},
        {"reset while sending without an answer",
         {readHeader(), resetConnection()},
         XMLRPC_INTERNAL_ERROR,
         kCouldNotStart,
         kGenerous,
         huge},
        {"status 500 with a fault document",
         {readRequest(), write(answer("HTTP/1.1 500 Internal Server Error", kFaultDocument))},
         XMLRPC_NETWORK_ERROR,
         "HTTP error #500 occurred\n500 Internal Server Error"},
        {"status 404",
         {readRequest(), write(answer("HTTP/1.1 404 Not Found", ""))},
         XMLRPC_NETWORK_ERROR,
         "HTTP error #404 occurred\n404 Not Found"},
        {"status line without a blank",
         {readRequest(), write(answer("HTTP/1.1", response("<string>x</string>")))},
         XMLRPC_NETWORK_ERROR,
         "HTTP error #0 occurred\n"},
        {"status text without an end",
         {readRequest(), write(answer("HTTP/1.1 404 " + longReason, ""))},
         XMLRPC_NETWORK_ERROR,
         "HTTP error #404 occurred\n" + ("404 " + longReason).substr(0, 128)},
        {"status 200 without reason phrase",
         {readRequest(), write(answer("HTTP/1.1 200", response("<string>bare</string>")))},
         0,
         "bare"},
        {"Content-Length 0", {readRequest(), write(ok(""))}, XMLRPC_PARSE_ERROR, kAnyText},
        {"body cut short by a close",
         {readRequest(), write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n<?xml"),
          closeConnection()},
         XMLRPC_NETWORK_ERROR,
         kNoData},
        {"body cut short by a reset",
         {readRequest(), write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n<?xml"),
          resetConnection()},
         XMLRPC_NETWORK_ERROR,
         kNoData},
        {"body stalls",
         {readRequest(), write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n<?xml"), holdOpen()},
         XMLRPC_NETWORK_ERROR,
         kNoData,
         kQuickBody},
        {"Content-Length with letters",
         {readRequest(), write("HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n\r\n"), holdOpen()},
         XMLRPC_NETWORK_ERROR,
         "Invalid Content-Length in HTTP response"},
        {"negative Content-Length",
         {readRequest(), write("HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n"), holdOpen()},
         XMLRPC_NETWORK_ERROR,
         "Invalid Content-Length in HTTP response"},
        {"Content-Length above 64 MiB",
         {readRequest(), write("HTTP/1.1 200 OK\r\nContent-Length: 67108865\r\n\r\n"), holdOpen()},
         XMLRPC_NETWORK_ERROR,
         "HTTP response larger than 67108864 bytes"},
        {"no Content-Length: read to the end",
         {readRequest(), write("HTTP/1.1 200 OK\r\n\r\n" + response("<string>all</string>")),
          closeConnection()},
         0,
         "all"},
        {"no Content-Length and above 64 MiB",
         {readRequest(), write("HTTP/1.1 200 OK\r\n\r\n" + std::string(kMaxResponseSize + 1, ' ')),
          closeConnection()},
         XMLRPC_NETWORK_ERROR,
         "HTTP response larger than 67108864 bytes"},
        {"header lines ending in bare LFs",
         {readRequest(), write("HTTP/1.1 200 OK\nContent-Length: " +
                               std::to_string(response("<string>lf</string>").size()) + "\n\n" +
                               response("<string>lf</string>"))},
         0,
         "lf"},
        {"header dripping past the total time-out",
         {readRequest(), write("HTTP/1.1 200 OK\r\nX-Slow: "), drip(std::string(kLongDrip, 'x')),
          write("\r\n\r\n"), holdOpen()},
         XMLRPC_INTERNAL_ERROR,
         kCouldNotStart,
         kShortTotal},
        {"body dripping past the total time-out",
         {readRequest(), write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n"),
          drip(std::string(kLongDrip, ' ')), holdOpen()},
         XMLRPC_NETWORK_ERROR,
         kNoData,
         kShortTotal},
        {"chunked answer",
         {readRequest(),
          write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n<?xml\r\n0\r\n\r\n"),
          closeConnection()},
         XMLRPC_PARSE_ERROR,
         "HTTP response with a Transfer-Encoding is not supported"},
        {"fault response", {readRequest(), write(ok(kFaultDocument))}, 7, "boom"},
        {"8-byte integer with junk, which xmlrpc-c cannot word",
         {readRequest(), write(ok(response("<i8>5 00000000</i8>")))},
         XMLRPC_PARSE_ERROR,
         "<i8> value '5 00000000' is not a 64-bit integer"},
        {"malformed XML",
         {readRequest(), write(ok("<methodResponse><params>"))},
         XMLRPC_PARSE_ERROR,
         kAnyText},
        {"characters above U+FFFF",
         {readRequest(), write(ok(response("<string>a\xF0\x9F\x98\x80"
                                           "b&#x1F600;c\xEF\xB7\x90</string>")))},
         0,
         "a\xF0\x9F\x98\x80"
         "b\xF0\x9F\x98\x80"
         "c\xEF\xB7\x90"},
        {"reference above U+FFFF with leading zeros",
         {readRequest(), write(ok(response("<string>a&#x0000010000;b</string>")))},
         0,
         "a\xF0\x90\x80\x80"
         "b"},
        {"fault text above U+FFFF",
         {readRequest(), write(ok("<?xml version=\"1.0\"?><methodResponse><fault><value><struct>"
                                  "<member><name>faultCode</name><value><int>7</int></value>"
                                  "</member><member><name>faultString</name><value><string>"
                                  "no \xF0\x9F\x98\x80</string></value></member></struct>"
                                  "</value></fault></methodResponse>"))},
         7,
         "no \xF0\x9F\x98\x80"},
        {"lone surrogate reference",
         {readRequest(), write(ok(response("<string>a&#xD83D;b</string>")))},
         XMLRPC_PARSE_ERROR,
         kAnyText},
        {"bytes that are no UTF-8",
         {readRequest(), write(ok(response("<string>a\xFF\xF0\x9F\x98\x80</string>")))},
         XMLRPC_PARSE_ERROR,
         "response is not valid UTF-8: byte 0xFF at offset " +
             std::to_string(response("").find("</value>") + 9)},
        {"surrogate in three bytes",
         {readRequest(), write(ok(response("<string>\xED\xA0\xBD\xED\xB8\x80</string>")))},
         XMLRPC_PARSE_ERROR,
         "response is not valid UTF-8: byte 0xED at offset " +
             std::to_string(response("").find("</value>") + 8)},
        {"answer nested far too deep",
         {readRequest(), write(ok(response(deep)))},
         XMLRPC_PARSE_ERROR,
         "response nested deeper than 1024 elements"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setTransportTimeouts(c.timeouts);
        std::unique_ptr<ScriptedHttpServer> server;
        std::uint16_t port = closedPort();
        if (!c.script.empty()) {
            server = std::make_unique<ScriptedHttpServer>(c.script);
            port = server->port();
        }
        const Outcome outcome = callEcho(port, std::string(c.argumentSize, 'a'));
        if (server)
            server->release();
        EXPECT_EQ(outcome.faultCode, c.faultCode);
        if (c.faultCode == 0) {
            EXPECT_EQ(outcome.result, c.faultText);
        } else if (c.faultText != kAnyText) {
            EXPECT_EQ(outcome.faultText, c.faultText);
        }
    }
}

TEST_F(RpcTransportTest, PostsExactlyTheSerialisedCallToThePathAndQuery) {
    ScriptedHttpServer server({readRequest(), write(ok(response("<string>x</string>")))});
    // The value holds U+1F600 and U+FDD0 in carried form; the server gets
    // the characters themselves.
    callEcho(server.port(), *toCarriedUtf8(u"h\u00e9\U0001F600\ufdd0"), "?a=1&b=2");
    const std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                             "<methodCall>\r\n"
                             "<methodName>Echo.echo</methodName>\r\n"
                             "<params>\r\n"
                             "<param><value><string>h\xC3\xA9\xF0\x9F\x98\x80\xEF\xB7\x90"
                             "</string></value></param>\r\n"
                             "</params>\r\n"
                             "</methodCall>\r\n";
    const auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], "POST /XMLRPC/RPC?a=1&b=2 HTTP/1.1\r\n"
                           "Host: 127.0.0.1:" +
                               std::to_string(server.port()) +
                               "\r\n"
                               "User-Agent: XMLRPClib\r\n"
                               "Content-Type: text/xml\r\n"
                               "Content-Length: " +
                               std::to_string(body.size()) +
                               "\r\n"
                               "\r\n" +
                               body);
}

std::size_t requestsIn(const std::string& received) {
    std::size_t count = 0;
    for (std::size_t at = received.find("POST "); at != std::string::npos;
         at = received.find("POST ", at + 1)) {
        ++count;
    }
    return count;
}

TEST_F(RpcTransportTest, ConnectionsAreKeptOnlyWhileTheServerAllowsIt) {
    setTransportTimeouts(kGenerous);
    const std::string kept = ok(response("<string>kept</string>"));
    const std::string closing = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " +
                                std::to_string(response("<string>kept</string>").size()) +
                                "\r\n\r\n" + response("<string>kept</string>");
    const std::string old = answer("HTTP/1.0 200 OK", response("<string>kept</string>"));
    struct KeepCase {
        const char* name;
        std::vector<std::vector<Step>> scripts; // one per connection
        int calls;
        std::vector<std::size_t> requestsPerConnection;
        int lastFaultCode = 0;
    };
    const KeepCase cases[] = {
        {"kept for the next calls",
         {{readRequest(), write(kept), readRequest(), write(kept), readRequest(), write(kept)}},
         3,
         {3}},
        {"server closes after each answer",
         {{readRequest(), write(kept), closeConnection()},
          {readRequest(), write(kept), closeConnection()},
          {readRequest(), write(kept), closeConnection()}},
         3,
         {1, 1, 1}},
        {"server closes after two calls",
         {{readRequest(), write(kept), readRequest(), write(kept), closeConnection()},
          {readRequest(), write(kept), readRequest(), write(kept), closeConnection()}},
         4,
         {2, 2}},
        // A reuse would send the second call into holdOpen and time out.
        {"Connection: close is not reused",
         {{readRequest(), write(closing), holdOpen()}, {readRequest(), write(closing), holdOpen()}},
         2,
         {1, 1}},
        {"HTTP/1.0 is not reused",
         {{readRequest(), write(old), holdOpen()}, {readRequest(), write(old), holdOpen()}},
         2,
         {1, 1}},
        {"bytes after the body end the connection",
         {{readRequest(), write(kept + "HTTP"), holdOpen()}, {readRequest(), write(kept)}},
         2,
         {1, 1}},
        {"a kept connection reset before any answer byte is retried once on a new one",
         {{readRequest(), write(kept), readRequest(), resetConnection()},
          {readRequest(), write(kept)}},
         2,
         {2, 1}},
        {"a kept connection closed before any answer byte is retried once on a new one",
         {{readRequest(), write(kept), readRequest(), closeConnection()},
          {readRequest(), write(kept)}},
         2,
         {2, 1}},
        {"a kept connection that fails after the answer began is not retried",
         {{readRequest(), write(kept), readRequest(), write("HTTP/1.1 200 OK\r\nContent-Le"),
           closeConnection()}},
         2,
         {2},
         XMLRPC_INTERNAL_ERROR},
    };
    for (const KeepCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHttpServer server(c.scripts);
        for (int call = 0; call < c.calls; ++call) {
            const Outcome outcome = callEcho(server.port());
            const int expected = call + 1 == c.calls ? c.lastFaultCode : 0;
            EXPECT_EQ(outcome.faultCode, expected) << "call " << call << ": " << outcome.faultText;
            if (expected == 0) {
                EXPECT_EQ(outcome.result, "kept") << "call " << call;
            }
        }
        server.release();
        std::vector<std::size_t> requests;
        for (const std::string& received : server.received()) {
            requests.push_back(requestsIn(received));
        }
        EXPECT_EQ(requests, c.requestsPerConnection);
    }
}

TEST_F(RpcTransportTest, AForkedChildNeverUsesItsParentsConnections) {
    setTransportTimeouts(kGenerous);
    auto answerWith = [](const char* text) {
        return ok(response(std::string("<string>") + text + "</string>"));
    };
    ScriptedHttpServer server(std::vector<std::vector<Step>>{
        {readRequest(), write(answerWith("parent")), readRequest(), write(answerWith("again"))},
        {readRequest(), write(answerWith("child"))}});
    EXPECT_EQ(callEcho(server.port()).result, "parent");
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(callEcho(server.port()).result == "child" ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    // The server takes connections one after another: the child's new one
    // is served once this call has ended the first.
    EXPECT_EQ(callEcho(server.port()).result, "again");
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the child took a kept connection";
}

TEST_F(RpcTransportTest, CallsThatCannotBeMadeFaultWithoutTouchingTheNetwork) {
    Env e;
    const auto info = newServerInfo(&e.env, "http://127.0.0.1:1/");
    ASSERT_TRUE(info);
    Value array(xmlrpc_array_new(&e.env));
    Value notAnArray(xmlrpc_int_new(&e.env, 1));
    const char* kMissing = "callServer needs a server record, a method name and parameters";
    struct Case {
        const char* name;
        const ServerInfo* info;
        const char* method;
        xmlrpc_value* params;
        int faultCode;
        const char* faultText;
    };
    const Case cases[] = {
        {"no server record", nullptr, "m", array.get(), XMLRPC_INTERNAL_ERROR, kMissing},
        {"no method name", info.get(), nullptr, array.get(), XMLRPC_INTERNAL_ERROR, kMissing},
        {"no parameters", info.get(), "m", nullptr, XMLRPC_INTERNAL_ERROR, kMissing},
        // The serialiser's own fault comes through unchanged.
        {"parameters not an array", info.get(), "m", notAnArray.get(), XMLRPC_TYPE_ERROR,
         "Value is not an array"},
    };
    for (const Case& c : cases) {
        Env call;
        EXPECT_EQ(callServer(&call.env, c.info, c.method, c.params), nullptr) << c.name;
        EXPECT_EQ(call.env.fault_code, c.faultCode) << c.name;
        EXPECT_STREQ(call.env.fault_string, c.faultText) << c.name;
    }
}

TEST_F(RpcTransportTest, CallsOnSeveralThreadsEachGetTheirOwnAnswer) {
    constexpr int kThreads = 8;
    ScriptedHttpServer server({readRequest(), write(ok(response("<string>same</string>")))},
                              kThreads);
    setTransportTimeouts(kGenerous);
    std::vector<Outcome> outcomes(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] { outcomes[i] = callEcho(server.port()); });
    for (auto& thread : threads)
        thread.join();
    for (const Outcome& outcome : outcomes) {
        EXPECT_EQ(outcome.faultCode, 0) << outcome.faultText;
        EXPECT_EQ(outcome.result, "same");
    }
    EXPECT_EQ(server.received().size(), static_cast<std::size_t>(kThreads));
}

// Threads calling at once share the kept connections: each call gets the
// answer to its own request, and no more connections are ever opened than
// calls ran at the same time.
TEST_F(RpcTransportTest, ThreadsCallingAtOnceShareTheKeptConnections) {
    constexpr int kThreads = 4;
    constexpr int kCallsEach = 25;
    KeepAliveHttpServer server([](const std::string& request) {
        const std::size_t from = request.find("<string>");
        const std::size_t to = request.find("</string>", from);
        return ok(response(from == std::string::npos || to == std::string::npos
                               ? "<int>0</int>"
                               : request.substr(from, to + 9 - from)));
    });
    setTransportTimeouts(kGenerous);
    std::vector<std::vector<std::string>> wrong(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            for (int n = 0; n < kCallsEach; ++n) {
                const std::string argument = std::to_string(i) + "-" + std::to_string(n);
                const Outcome outcome = callEcho(server.port(), argument);
                if (outcome.faultCode != 0 || outcome.result != argument) {
                    wrong[i].push_back(argument + ": " + outcome.result + outcome.faultText);
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (const auto& calls : wrong) {
        EXPECT_TRUE(calls.empty()) << calls.front();
    }
    EXPECT_LE(server.connections(), kThreads);
}

} // namespace
} // namespace orvane
