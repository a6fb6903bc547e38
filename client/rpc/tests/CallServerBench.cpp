#include "AnswerReader.h"
#include "ScriptedHttpServer.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <clocale>
#include <netinet/in.h>
#include <orvane/platform/runtime/UniqueFd.h>
#include <orvane/rpc/RpcTransport.h>
#include <string>
#include <sys/socket.h>
#include <vector>
#include <xmlrpc-c/base.h>

namespace {

using namespace orvane::platform::http::testing;
using orvane::platform::UniqueFd;

// A whole answer carrying one string of the given size.
std::string answerBody(std::size_t size) {
    return "<?xml version=\"1.0\"?><methodResponse><params><param><value><string>" +
           std::string(size, 'v') + "</string></value></param></params></methodResponse>";
}

std::string member(const std::string& name, const std::string& value) {
    return "<member><name>" + name + "</name><value>" + value + "</value></member>";
}

std::string stringValue(const std::string& text) {
    return "<string>" + text + "</string>";
}

// A message noun as a legend part carries it: ten members, one of them a
// dateTime.
std::string messageStruct(int n) {
    const std::string number = std::to_string(n);
    const std::string sender = std::to_string(n % 50);
    return "<value><struct>" +
           member("Type", stringValue("com.vestrel.orvane.nouns.MailMessage;"
                                      "com.vestrel.orvane.nouns.BaseNoun")) +
           member("URL", stringValue("maildir:/home/u/Mail/INBOX/cur/17000" + number + ".M" +
                                     number + "P4000.host:2,S")) +
           member("Name", stringValue("Re: quarterly plans &amp; numbers &lt;" + number +
                                      "&gt; for the team")) +
           member("Topic", stringValue("quarterly plans")) +
           member("Date", "<dateTime.iso8601>20260" + std::to_string(1 + n % 9) + "1" +
                              std::to_string(n % 10) + "T10:" + std::to_string(10 + n % 50) +
                              ":33</dateTime.iso8601>") +
           member("Size", "<i8>" + std::to_string(1000 + n * 37) + "</i8>") +
           member("Read", "<boolean>1</boolean>") +
           member("Score", "<double>0." + number + "</double>") +
           member("Sender",
                  stringValue("Person " + sender + " &lt;p" + sender + "@example.org&gt;")) +
           member("HowRelated.tmp", stringValue("From")) + "</struct></value>";
}

// A whole legend part of the given number of messages, as the data server
// answers getMoreLegendData.
std::string legendPartBody(int messages) {
    std::string list;
    for (int n = 0; n < messages; ++n) {
        list += messageStruct(n);
    }
    const std::string active = "<struct>" +
                               member("Type", stringValue("com.vestrel.orvane.nouns.Person;"
                                                          "com.vestrel.orvane.nouns.BaseNoun")) +
                               member("URL", stringValue("mailto:me@example.org")) +
                               member("Name", stringValue("me@example.org")) + "</struct>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><methodResponse><params><param><value>"
           "<struct>" +
           member("ActiveNoun", active) +
           member("Messages", "<array><data>" + list + "</data></array>") +
           member("Files", "<array><data></data></array>") +
           member("People", "<array><data></data></array>") +
           member("MessageSignalBar", "<double>1.0</double>") +
           member("FileSignalBar", "<double>0.0</double>") +
           member("PeopleSignalBar", "<double>0.0</double>") +
           member("HasMoreData", stringValue("legend-part:3:7")) +
           "</struct></value></param></params></methodResponse>";
}

std::string withHeader(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// One whole call over loopback: serialise, connect, send, read the answer
// of the given size and parse it. The iterations are fixed so that one
// server can be scripted for all of them: a server per call would leave a
// port in TIME_WAIT per call and run the machine out of ports.
void callServerWith(benchmark::State& state, const std::string& body) {
    orvane::startTransport(0, "OrvaneVovavAroziProxy", "1.01");
    ScriptedHttpServer server({readRequest(), write(withHeader(body))},
                              static_cast<int>(state.max_iterations));
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/XMLRPC/RPC";
    xmlrpc_env env;
    xmlrpc_env_init(&env);
    const auto info = orvane::newServerInfo(&env, url.c_str());
    xmlrpc_value* params = xmlrpc_build_value(&env, "(s)", "ping");
    for (auto _ : state) {
        xmlrpc_value* result = orvane::callServer(&env, info.get(), "Echo.echo", params);
        if (env.fault_occurred) {
            state.SkipWithError(env.fault_string);
            break;
        }
        xmlrpc_DECREF(result);
    }
    xmlrpc_DECREF(params);
    xmlrpc_env_clean(&env);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

void BM_CallServer(benchmark::State& state) {
    callServerWith(state, answerBody(static_cast<std::size_t>(state.range(0))));
}

// A legend part of that many messages: what one further part of a big
// legend costs the proxy's thread before its nouns are made.
void BM_CallServerLegendPart(benchmark::State& state) {
    callServerWith(state, legendPartBody(static_cast<int>(state.range(0))));
}

// The floor of the same call, in two halves measured apart: the bytes over
// loopback with nothing done to them (connect, post, read the whole answer
// into one buffer), and xmlrpc-c parsing the same answer from memory (the
// parse the transport's own reader replaced, now a peer rather than a floor).
void BM_FloorRawPostAndRead(benchmark::State& state) {
    const std::string answer = withHeader(answerBody(static_cast<std::size_t>(state.range(0))));
    const std::string request = "POST /XMLRPC/RPC HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Content-Type: text/xml\r\nContent-Length: 4\r\n\r\nping";
    ScriptedHttpServer server({readRequest(), write(answer)},
                              static_cast<int>(state.max_iterations));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(server.port());
    std::vector<char> buffer(answer.size());
    for (auto _ : state) {
        UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!fd ||
            ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::send(fd.get(), request.data(), request.size(), MSG_NOSIGNAL) !=
                static_cast<ssize_t>(request.size())) {
            state.SkipWithError("raw post");
            break;
        }
        std::size_t got = 0;
        while (got < answer.size()) {
            const ssize_t n = ::recv(fd.get(), buffer.data() + got, buffer.size() - got, 0);
            if (n <= 0) {
                state.SkipWithError("raw read");
                return;
            }
            got += static_cast<std::size_t>(n);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * answer.size()));
}

// xmlrpc-c's parse of a response, once per iteration.
void parseEachIteration(benchmark::State& state, const std::string& body) {
    xmlrpc_env env;
    xmlrpc_env_init(&env);
    for (auto _ : state) {
        xmlrpc_value* result = nullptr;
        int faultCode = 0;
        const char* faultString = nullptr;
        xmlrpc_parse_response2(&env, body.data(), body.size(), &result, &faultCode, &faultString);
        if (env.fault_occurred || result == nullptr) {
            state.SkipWithError("parse");
            break;
        }
        xmlrpc_DECREF(result);
    }
    xmlrpc_env_clean(&env);
}

void BM_FloorParseOnly(benchmark::State& state) {
    orvane::startTransport(0, "OrvaneVovavAroziProxy", "1.01");
    const std::string body = answerBody(static_cast<std::size_t>(state.range(0)));
    parseEachIteration(state, body);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

// The same legend part read from memory: by the transport's reader, and by
// xmlrpc-c's parse of a response, which it replaced (in the C locale, as the
// transport called it).
void BM_ReadLegendPart(benchmark::State& state) {
    const std::string body = legendPartBody(static_cast<int>(state.range(0)));
    xmlrpc_env env;
    xmlrpc_env_init(&env);
    for (auto _ : state) {
        orvane::AnswerReader reader(body, 1024);
        xmlrpc_value* result = reader.read(&env);
        if (env.fault_occurred || result == nullptr) {
            state.SkipWithError("read");
            break;
        }
        xmlrpc_DECREF(result);
    }
    xmlrpc_env_clean(&env);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

void BM_PeerXmlrpcCLegendPart(benchmark::State& state) {
    const std::string body = legendPartBody(static_cast<int>(state.range(0)));
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", nullptr);
    const locale_t previous = ::uselocale(cLocale);
    parseEachIteration(state, body);
    ::uselocale(previous);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

BENCHMARK(BM_CallServer)->Arg(100)->Iterations(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallServer)->Arg(1 << 20)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallServer)->Arg(16 << 20)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallServerLegendPart)->Arg(250)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorRawPostAndRead)->Arg(16 << 20)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorParseOnly)->Arg(16 << 20)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLegendPart)->Arg(250)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerXmlrpcCLegendPart)->Arg(250)->Unit(benchmark::kMillisecond);

} // namespace
