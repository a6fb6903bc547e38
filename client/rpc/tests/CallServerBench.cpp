#include "ScriptedHttpServer.h"

#include <benchmark/benchmark.h>
#include <orvane/rpc/RpcTransport.h>
#include <string>

namespace {

using namespace orvane::platform::http::testing;

// One whole call over loopback: serialise, connect, send, read the answer
// of the given size and parse it.
void BM_CallServer(benchmark::State& state) {
    orvane::startTransport(0, "OrvaneVovavAroziProxy", "1.01");
    const std::string value(static_cast<std::size_t>(state.range(0)), 'v');
    const std::string body = "<?xml version=\"1.0\"?><methodResponse><params><param><value>"
                             "<string>" +
                             value + "</string></value></param></params></methodResponse>";
    const std::string answer =
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    xmlrpc_env env;
    xmlrpc_env_init(&env);
    xmlrpc_value* params = xmlrpc_build_value(&env, "(s)", "ping");
    for (auto _ : state) {
        state.PauseTiming();
        ScriptedHttpServer server({readRequest(), write(answer)});
        const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/XMLRPC/RPC";
        auto info = orvane::newServerInfo(&env, url.c_str());
        state.ResumeTiming();
        xmlrpc_value* result = orvane::callServer(&env, info.get(), "Echo.echo", params);
        state.PauseTiming();
        if (env.fault_occurred) {
            state.SkipWithError(env.fault_string);
            break;
        }
        xmlrpc_DECREF(result);
        state.ResumeTiming();
    }
    xmlrpc_DECREF(params);
    xmlrpc_env_clean(&env);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_CallServer)->Arg(100)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

} // namespace
