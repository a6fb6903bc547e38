// Calls per second and median latency of setActiveNoun and
// getFullLegendData against the stand-in, through our proxy and through
// xmlrpc-c's own client (curl transport), with the same payloads. The
// server is the one named by ORVANE_BENCH_URL (proxy_bench.py passes it, so
// Python's client can be measured against the very same server), else a
// private stand-in started here.

#include "orvane/FileInstance.h"
#include "orvane/LegendDataProcessor.h"
#include "orvane/Message.h"
#include "orvane/Person.h"
#include "orvane/rpc/VovavAroziRPCProxy.h"
#include "orvane/standin/StandInServer.h"
#include "vestrel/ReleasePool.h"
#include "vestrel/TextEncoding.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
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

BENCHMARK(BM_SetActiveNoun_OurProxy)->UseRealTime();
BENCHMARK(BM_SetActiveNoun_XmlrpcC)->UseRealTime();
BENCHMARK(BM_GetFullLegendData_OurProxy)->UseRealTime();
BENCHMARK(BM_GetFullLegendData_XmlrpcC)->UseRealTime();

} // namespace
} // namespace orvane

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    orvane::setUp();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    orvane::server() = {};
    return 0;
}
