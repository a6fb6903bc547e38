// The client's own cost per call, with the server taken out of the picture:
// a minimal keep-alive server on the data server's socket answers every
// request at once with the same canned setActiveNoun answer, and three
// clients post the very same request bytes to it over a kept connection:
//   RawKeepAlivePost  a blocking socket that writes the bytes and reads the
//                     answer, nothing else (the floor);
//   CallServer        the transport: serialise, send over a kept connection,
//                     read and parse the answer;
//   ProxySetActiveNoun  the proxy's call: the noun to a struct, the
//                     transport, the answer back to a noun.

#include "KeepAliveHttpServer.h"
#include "orvane/model/FileInstance.h"
#include "orvane/rpc/RpcTransport.h"
#include "orvane/rpc/VovavAroziRPCProxy.h"
#include "vestrel/ReleasePool.h"
#include "vestrel/TextEncoding.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <orvane/platform/http/ServerSocket.h>
#include <orvane/platform/runtime/UniqueFd.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace orvane {
namespace {

using platform::UniqueFd;
using platform::http::testing::KeepAliveHttpServer;
using vestrel::Ref;

constexpr const char* kActiveUrl = "file:///bench/active.odt";

std::string answerBody() {
    const auto member = [](const char* name, const char* value) {
        return std::string("<member><name>") + name + "</name><value><string>" + value +
               "</string></value></member>";
    };
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><methodResponse><params><param><value>"
           "<struct><member><name>success</name><value><struct>" +
           member("Type",
                  "com.vestrel.orvane.nouns.FileInstance;com.vestrel.orvane.nouns.BaseNoun") +
           member("URL", kActiveUrl) + member("Name", "active.odt") +
           member("Path", "/bench/active.odt") +
           "</struct></value></member></struct></value></param></params></methodResponse>";
}

// The echo that attaching to the server asks for.
std::string echoBody() {
    return "<?xml version=\"1.0\"?><methodResponse><params><param><value><array><data><value>"
           "<struct><member><name>testInt</name><value><i4>" +
           std::to_string(kEchoTestInt) +
           "</i4></value></member><member><name>testBool</name><value><boolean>0</boolean>"
           "</value></member></struct></value></data></array></value></param></params>"
           "</methodResponse>";
}

std::string withHeader(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Answers the echo that attaching asks for with the echo, anything else
// with the canned setActiveNoun answer, and remembers the first request of
// the other kind: the raw client sends exactly its bytes.
class Answers {
public:
    std::string operator()(const std::string& request) {
        if (request.find("<methodName>Echo.echo<") != std::string::npos) {
            return echo_;
        }
        std::lock_guard lock(mutex_);
        if (firstRequest_.empty()) {
            firstRequest_ = request;
        }
        return answer_;
    }
    std::string firstRequest() {
        std::lock_guard lock(mutex_);
        return firstRequest_;
    }
    std::size_t answerSize() const { return answer_.size(); }

private:
    const std::string answer_ = withHeader(answerBody());
    const std::string echo_ = withHeader(echoBody());
    std::mutex mutex_;
    std::string firstRequest_;
};

// A runtime folder of the benchmark's own, where the server's socket lies.
std::filesystem::path runtimeFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "loopback-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no runtime folder");
        }
        ::setenv("ORVANE_RUNTIME_DIR", pattern.c_str(), 1);
        return std::filesystem::path(pattern);
    }();
    return folder;
}

struct Setting {
    Answers answers;
    KeepAliveHttpServer server{[this](const std::string& request) { return answers(request); }};
    std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/XMLRPC/RPC";
    Ref<VovavAroziRPCProxy> proxy = Ref<VovavAroziRPCProxy>::adopt(new VovavAroziRPCProxy);
    Ref<BaseNoun> active = Ref<BaseNoun>::adopt(new FileInstance);
    XmlRpcValue params;
};

void check(vestrel::BaseError* error, const char* what) {
    if (error != nullptr) {
        throw std::runtime_error(std::string(what) + ": " +
                                 vestrel::toNarrow(error->getCodeTrail(), 0));
    }
}

// One server and proxy for all cases. The first call tells the raw client
// which bytes to send: exactly those of the proxy's call.
Setting& setting() {
    static Setting* s = [] {
        runtimeFolder();
        auto* made = new Setting;
        made->active->setURL(vestrel::fromNarrow(kActiveUrl, 0));
        made->active->setName(u"active.odt");
        made->active->setStringProperty("Path", u"/bench/active.odt");
        check(made->proxy->attachToInterface(made->url.c_str()), "attach");
        vestrel::ReleasePool pool;
        BaseNoun* answer = nullptr;
        check(made->proxy->setActiveNoun(made->active.get(), answer), "setActiveNoun");
        XmlRpcEnv env;
        XmlRpcValue noun;
        check(made->active->getStruct(noun), "noun struct");
        made->params = XmlRpcValue::adopt(xmlrpc_array_new(env.get()));
        xmlrpc_array_append_item(env.get(), made->params.get(), noun.get());
        return made;
    }();
    return *s;
}

UniqueFd connectTo(std::uint16_t port) {
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = platform::http::serverSocket(port);
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (!fd || ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("raw client: no connection");
    }
    return fd;
}

void BM_RawKeepAlivePost(benchmark::State& state) {
    Setting& s = setting();
    const std::string request = s.answers.firstRequest();
    const std::size_t answerSize = s.answers.answerSize();
    const UniqueFd fd = connectTo(s.server.port());
    std::vector<char> buffer(64 * 1024);
    for (auto _ : state) {
        if (::send(fd.get(), request.data(), request.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(request.size())) {
            state.SkipWithError("send");
            break;
        }
        std::size_t got = 0;
        while (got < answerSize) {
            const ssize_t n = ::recv(fd.get(), buffer.data(), buffer.size(), 0);
            if (n <= 0) {
                state.SkipWithError("recv");
                return;
            }
            got += static_cast<std::size_t>(n);
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_CallServer(benchmark::State& state) {
    Setting& s = setting();
    XmlRpcEnv env;
    const auto info = newServerInfo(env.get(), s.url.c_str());
    for (auto _ : state) {
        xmlrpc_value* result = callServer(env.get(), info.get(),
                                          "VovavAroziRPCInterface.setActiveNoun", s.params.get());
        if (result == nullptr) {
            state.SkipWithError("callServer");
            break;
        }
        xmlrpc_DECREF(result);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ProxySetActiveNoun(benchmark::State& state) {
    Setting& s = setting();
    vestrel::ReleasePool pool;
    for (auto _ : state) {
        BaseNoun* answer = nullptr;
        check(s.proxy->setActiveNoun(s.active.get(), answer), "setActiveNoun");
        pool.drain();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_RawKeepAlivePost)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_CallServer)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_ProxySetActiveNoun)->MinTime(1.0)->UseRealTime();

} // namespace
} // namespace orvane

BENCHMARK_MAIN();
