#include "ScriptedHttpServer.h"

#include <benchmark/benchmark.h>
#include <orvane/rpc/RpcTransport.h>
#include <string>

namespace {

using namespace orvane::platform::http::testing;

// One whole call over loopback: serialise, connect, send, read the answer
// of the given size and parse it. The iterations are fixed so that one
// server can be scripted for all of them: a server per call would leave a
// port in TIME_WAIT per call and run the machine out of ports.
void BM_CallServer(benchmark::State& state) {
    orvane::startTransport(0, "OrvaneVovavAroziProxy", "1.01");
    const std::string value(static_cast<std::size_t>(state.range(0)), 'v');
    const std::string body = "<?xml version=\"1.0\"?><methodResponse><params><param><value>"
                             "<string>" +
                             value + "</string></value></param></params></methodResponse>";
    const std::string answer =
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    ScriptedHttpServer server({readRequest(), write(answer)},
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
BENCHMARK(BM_CallServer)->Arg(100)->Iterations(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallServer)->Arg(1 << 20)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallServer)->Arg(16 << 20)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
