// Calls per second and median latency of setActiveNoun and
// getFullLegendData against the stand-in, through our proxy and through
// xmlrpc-c's own client (curl transport), with the same payloads, beside
// the floor: the very bytes our transport sends, posted on a kept
// connection that reads the answer and nothing else. The
// server is the one named by ORVANE_BENCH_URL (proxy_bench.py passes it, so
// Python's client can be measured against the very same server), else a
// private stand-in started here.

#include "orvane/model/FileInstance.h"
#include "orvane/model/HasRendition.h"
#include "orvane/model/LegendDataProcessor.h"
#include "orvane/model/Message.h"
#include "orvane/model/Person.h"
#include "orvane/rpc/VovavAroziRPCProxy.h"
#include "orvane/standin/StandInServer.h"
#include "vestrel/ReleasePool.h"
#include "vestrel/TextEncoding.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <orvane/platform/http/HttpRequest.h>
#include <orvane/platform/http/ServerSocket.h>
#include <orvane/platform/runtime/UniqueFd.h>
#include <orvane/rpc/ServerInfo.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <strings.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <vector>
#include <xmlrpc-c/client.h>

namespace orvane {
namespace {

using vestrel::Ref;

constexpr const char* kSetActiveNoun = "VovavAroziRPCInterface.setActiveNoun";
constexpr const char* kGetFullLegendData = "VovavAroziRPCInterface.getFullLegendData";

// The active noun of every run and the nouns related to it: one legend part.
constexpr int kRelatedPerKind = 6;

struct BenchServer {
    std::unique_ptr<standin::StandInServer> own;
    std::string url;
    Ref<VovavAroziRPCProxy> proxy;
    Ref<BaseNoun> active;
};

BenchServer& server() {
    static BenchServer instance;
    return instance;
}

void check(vestrel::BaseError* error, const char* what) {
    if (error != nullptr) {
        throw std::runtime_error(std::string(what) + ": " +
                                 vestrel::toNarrow(error->getCodeTrail(), 0));
    }
}

Ref<BaseNoun> newNoun(BaseNoun* noun, const std::string& url, const std::string& name) {
    Ref<BaseNoun> held = Ref<BaseNoun>::adopt(noun);
    held->setURL(vestrel::fromNarrow(url, 0));
    held->setName(vestrel::fromNarrow(name, 0));
    return held;
}

void seed(BenchServer& s) {
    s.active = newNoun(new FileInstance, "file:///bench/active.odt", "active.odt");
    s.active->setStringProperty("Path", u"/bench/active.odt");
    for (int i = 0; i < kRelatedPerKind; ++i) {
        const std::string n = std::to_string(i);
        const Ref<BaseNoun> related[] = {
            newNoun(new FileInstance, "file:///bench/f" + n, "f" + n),
            newNoun(new Message, "outlook:/bench/m" + n, "m" + n),
            newNoun(new Person, "mailto:p" + n + "@example.org", "p" + n),
        };
        for (const Ref<BaseNoun>& other : related) {
            Ref<BaseRelation> relation =
                Ref<BaseRelation>::adopt(new HasRendition(s.active.get(), other.get()));
            check(s.proxy->establishRelationship(relation.get()), "relate");
        }
    }
    BaseNoun* answer = nullptr;
    check(s.proxy->setActiveNoun(s.active.get(), answer), "setActiveNoun");
}

void setUp() {
    BenchServer& s = server();
    const char* url = std::getenv("ORVANE_BENCH_URL");
    if (url == nullptr || *url == '\0') {
        s.own = std::make_unique<standin::StandInServer>();
        s.url = s.own->url();
    } else {
        s.url = url;
    }
    s.proxy = Ref<VovavAroziRPCProxy>::adopt(new VovavAroziRPCProxy);
    check(s.proxy->attachToInterface(s.url.c_str()), "attach");
    seed(s);
}

class NullProcessor : public LegendDataProcessor {};

// Times each call; reports calls per second and the median latency.
class CallTimer {
public:
    explicit CallTimer(benchmark::State& state) : state_(state) {}
    template <typename Call> void run(Call call) {
        for (auto _ : state_) {
            const auto start = std::chrono::steady_clock::now();
            call();
            samples_.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count());
        }
        state_.SetItemsProcessed(state_.iterations());
        std::nth_element(samples_.begin(), samples_.begin() + samples_.size() / 2, samples_.end());
        state_.counters["median_us"] = samples_.empty() ? 0.0 : samples_[samples_.size() / 2];
    }

private:
    benchmark::State& state_;
    std::vector<double> samples_;
};

void BM_SetActiveNoun_OurProxy(benchmark::State& state) {
    BenchServer& s = server();
    vestrel::ReleasePool pool;
    CallTimer(state).run([&] {
        BaseNoun* answer = nullptr;
        check(s.proxy->setActiveNoun(s.active.get(), answer), "setActiveNoun");
        pool.drain();
    });
}

void BM_GetFullLegendData_OurProxy(benchmark::State& state) {
    BenchServer& s = server();
    vestrel::ReleasePool pool;
    NullProcessor processor;
    CallTimer(state).run([&] {
        check(s.proxy->getFullLegendData(&processor), "getFullLegendData");
        pool.drain();
    });
}

// xmlrpc-c's own client with its curl transport, one client for the run.
class LibraryClient {
public:
    LibraryClient() {
        xmlrpc_env_init(&env_);
        xmlrpc_client_setup_global_const(&env_);
        xmlrpc_clientparms parms{};
        parms.transport = "curl";
        xmlrpc_client_create(&env_, XMLRPC_CLIENT_NO_FLAGS, "proxy_bench", "1", &parms,
                             XMLRPC_CPSIZE(transport), &client_);
        info_ = xmlrpc_server_info_new(&env_, server().url.c_str());
        failIfFault("xmlrpc-c client set-up");
    }
    ~LibraryClient() {
        if (info_ != nullptr) {
            xmlrpc_server_info_free(info_);
        }
        if (client_ != nullptr) {
            xmlrpc_client_destroy(client_);
        }
        xmlrpc_client_teardown_global_const();
        xmlrpc_env_clean(&env_);
    }
    LibraryClient(const LibraryClient&) = delete;
    LibraryClient& operator=(const LibraryClient&) = delete;

    void call(const char* method, xmlrpc_value* params) {
        xmlrpc_value* result = nullptr;
        xmlrpc_client_call2(&env_, client_, info_, method, params, &result);
        failIfFault(method);
        xmlrpc_DECREF(result);
    }

private:
    void failIfFault(const char* what) {
        if (env_.fault_occurred) {
            throw std::runtime_error(std::string(what) + ": " + env_.fault_string);
        }
    }

    xmlrpc_env env_;
    xmlrpc_client* client_ = nullptr;
    xmlrpc_server_info* info_ = nullptr;
};

XmlRpcValue paramsOf(xmlrpc_value* single) {
    XmlRpcEnv env;
    XmlRpcValue array = XmlRpcValue::adopt(xmlrpc_array_new(env.get()));
    if (single != nullptr) {
        xmlrpc_array_append_item(env.get(), array.get(), single);
    }
    return array;
}

void BM_SetActiveNoun_XmlrpcC(benchmark::State& state) {
    LibraryClient client;
    XmlRpcValue noun;
    check(server().active->getStruct(noun), "noun struct");
    XmlRpcValue params = paramsOf(noun.get());
    CallTimer(state).run([&] { client.call(kSetActiveNoun, params.get()); });
}

void BM_GetFullLegendData_XmlrpcC(benchmark::State& state) {
    LibraryClient client;
    XmlRpcValue params = paramsOf(nullptr);
    CallTimer(state).run([&] { client.call(kGetFullLegendData, params.get()); });
}

// A kept blocking connection that posts fixed bytes and reads the whole
// answer, by its Content-Length, and nothing else.
class RawClient {
public:
    // On the server's own socket, as our transport calls a server on this
    // machine.
    explicit RawClient(const ServerInfo& info) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = platform::http::serverSocket(info.port);
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (!fd_ ||
            ::connect(fd_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            throw std::runtime_error("raw client: no connection");
        }
    }

    void post(const std::string& request) {
        if (::send(fd_.get(), request.data(), request.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(request.size())) {
            throw std::runtime_error("raw client: send");
        }
        received_.clear();
        std::size_t need = std::string::npos;
        while (received_.size() < need) {
            char chunk[64 * 1024];
            const ssize_t n = ::recv(fd_.get(), chunk, sizeof chunk, 0);
            if (n <= 0) {
                throw std::runtime_error("raw client: the server closed a kept connection");
            }
            received_.append(chunk, static_cast<std::size_t>(n));
            const std::size_t end = received_.find("\r\n\r\n");
            if (need == std::string::npos && end != std::string::npos) {
                need = end + 4 + contentLength(std::string_view(received_).substr(0, end));
            }
        }
    }

private:
    static std::size_t contentLength(std::string_view header) {
        constexpr std::string_view name = "\r\ncontent-length:";
        for (std::size_t at = 0; at + name.size() <= header.size(); ++at) {
            if (::strncasecmp(header.data() + at, name.data(), name.size()) == 0) {
                return std::stoul(std::string(header.substr(at + name.size())));
            }
        }
        throw std::runtime_error("raw client: an answer without a length");
    }

    platform::UniqueFd fd_{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    std::string received_;
};

// The request our transport sends for the call, byte for byte.
std::string transportRequest(const char* method, xmlrpc_value* params) {
    XmlRpcEnv env;
    const auto info = newServerInfo(env.get(), server().url.c_str());
    xmlrpc_mem_block* block = xmlrpc_mem_block_new(env.get(), 0);
    xmlrpc_serialize_call(env.get(), block, method, params);
    if (env.faultOccurred() || !info) {
        throw std::runtime_error("raw request: cannot serialise");
    }
    platform::http::HttpRequest request;
    request.method = "POST";
    request.host = info->host;
    request.port = info->port;
    request.target = info->path;
    request.userAgent = "XMLRPClib";
    request.contentType = "text/xml";
    request.body.assign(static_cast<const char*>(xmlrpc_mem_block_contents(block)),
                        xmlrpc_mem_block_size(block));
    request.keepConnection = true;
    xmlrpc_mem_block_free(block);
    return request.bytes().value();
}

void runRawFloor(benchmark::State& state, const char* method, xmlrpc_value* params) {
    XmlRpcEnv env;
    const std::string request = transportRequest(method, params);
    RawClient client(*newServerInfo(env.get(), server().url.c_str()));
    CallTimer(state).run([&] { client.post(request); });
}

void BM_SetActiveNoun_RawFloor(benchmark::State& state) {
    XmlRpcValue noun;
    check(server().active->getStruct(noun), "noun struct");
    runRawFloor(state, kSetActiveNoun, paramsOf(noun.get()).get());
}

void BM_GetFullLegendData_RawFloor(benchmark::State& state) {
    runRawFloor(state, kGetFullLegendData, paramsOf(nullptr).get());
}

// Our proxy and the floor call by call in turn, so each pair meets the same
// load: the medians of both, and of our share of the floor per pair (the
// floor's time over ours; 1 is as fast as the floor).
void BM_SetActiveNoun_OursAgainstFloor(benchmark::State& state) {
    BenchServer& s = server();
    vestrel::ReleasePool pool;
    XmlRpcEnv env;
    XmlRpcValue noun;
    check(s.active->getStruct(noun), "noun struct");
    const std::string request = transportRequest(kSetActiveNoun, paramsOf(noun.get()).get());
    RawClient raw(*newServerInfo(env.get(), s.url.c_str()));
    std::vector<double> ours, floor, shares;
    const auto micros = [](auto from) {
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - from)
            .count();
    };
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        BaseNoun* answer = nullptr;
        check(s.proxy->setActiveNoun(s.active.get(), answer), "setActiveNoun");
        pool.drain();
        ours.push_back(micros(start));
        start = std::chrono::steady_clock::now();
        raw.post(request);
        floor.push_back(micros(start));
        shares.push_back(floor.back() / ours.back());
    }
    const auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["ours_us"] = median(ours);
    state.counters["floor_us"] = median(floor);
    state.counters["share"] = median(shares);
}

BENCHMARK(BM_SetActiveNoun_OursAgainstFloor)->UseRealTime();
BENCHMARK(BM_SetActiveNoun_OurProxy)->UseRealTime();
BENCHMARK(BM_SetActiveNoun_XmlrpcC)->UseRealTime();
BENCHMARK(BM_SetActiveNoun_RawFloor)->UseRealTime();
BENCHMARK(BM_GetFullLegendData_OurProxy)->UseRealTime();
BENCHMARK(BM_GetFullLegendData_XmlrpcC)->UseRealTime();
BENCHMARK(BM_GetFullLegendData_RawFloor)->UseRealTime();

} // namespace
} // namespace orvane

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // A server that cannot be started or answers wrongly ends the run with
    // its reason, not with an abort.
    try {
        orvane::setUp();
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        orvane::server() = {};
    } catch (const std::exception& error) {
        std::fprintf(stderr, "proxy_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
