// The client's own cost per call, with the server taken out of the picture:
// a minimal keep-alive server on loopback answers every request at once with
// the same canned setActiveNoun answer, and three clients post the very same
// request bytes to it:
//   RawKeepAlivePost  a blocking socket that writes the bytes and reads the
//                     answer, nothing else (the floor);
//   CallServer        the transport: serialise, send over a kept connection,
//                     read and parse the answer;
//   ProxySetActiveNoun  the proxy's call: the noun to a struct, the
//                     transport, the answer back to a noun.

#include "orvane/FileInstance.h"
#include "orvane/rpc/RpcTransport.h"
#include "orvane/rpc/VovavAroziRPCProxy.h"
#include "vestrel/ReleasePool.h"
#include "vestrel/TextEncoding.h"

#include <algorithm>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <cctype>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <orvane/platform/runtime/UniqueFd.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace orvane {
namespace {

using platform::UniqueFd;
using vestrel::Ref;

constexpr const char* kActiveUrl = "file:///bench/active.odt";

std::string answerBody() {
    const auto member = [](const char* name, const char* value) {
        return std::string("<member><name>") + name + "</name><value><string>" + value +
               "</string></value></member>";
    };
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><methodResponse><params><param><value>"
           "<struct><member><name>success</name><value><struct>" +
           member("Type", "com.vestrel.orvane.nouns.FileInstance;com.vestrel.orvane.nouns.BaseNoun") +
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

// The length of the first whole request in `received`, or 0 while it is
// still arriving. Only what the clients here send is understood.
std::size_t wholeRequest(const std::string& received) {
    const std::size_t end = received.find("\r\n\r\n");
    if (end == std::string::npos) {
        return 0;
    }
    std::string header = received.substr(0, end);
    std::transform(header.begin(), header.end(), header.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::size_t field = header.find("content-length:");
    const std::size_t body =
        field == std::string::npos ? 0 : std::stoul(header.substr(field + 15));
    const std::size_t total = end + 4 + body;
    return received.size() >= total ? total : 0;
}

// Answers every request on every connection at once, in one write, until
// the client closes: an echo with the echo, anything else with the canned
// setActiveNoun answer. Remembers the first setActiveNoun request.
class LoopbackServer {
public:
    LoopbackServer() : answer_(withHeader(answerBody())), echo_(withHeader(echoBody())) {
        listen_.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (!listen_ || ::bind(listen_.get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listen_.get(), 8) != 0 ||
            ::getsockname(listen_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("loopback server: no listening socket");
        }
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { acceptAll(); });
    }
    ~LoopbackServer() {
        // Wakes the blocked accept and every blocked read.
        ::shutdown(listen_.get(), SHUT_RDWR);
        acceptor_.join();
        std::lock_guard lock(mutex_);
        for (const int fd : open_) {
            ::shutdown(fd, SHUT_RDWR);
        }
        for (std::thread& t : connections_) {
            t.join();
        }
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::uint16_t port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/XMLRPC/RPC"; }
    const std::string& answer() const { return answer_; }
    std::string firstRequest() {
        std::lock_guard lock(mutex_);
        return firstRequest_;
    }

private:
    void acceptAll() {
        for (;;) {
            const int fd = ::accept4(listen_.get(), nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                return;
            }
            std::lock_guard lock(mutex_);
            open_.push_back(fd);
            connections_.emplace_back([this, fd] { serve(UniqueFd(fd)); });
        }
    }

    void serve(UniqueFd fd) {
        const int on = 1;
        ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::string received;
        std::vector<char> buffer(64 * 1024);
        for (;;) {
            const ssize_t got = ::recv(fd.get(), buffer.data(), buffer.size(), 0);
            if (got <= 0) {
                return;
            }
            received.append(buffer.data(), static_cast<std::size_t>(got));
            while (const std::size_t length = wholeRequest(received)) {
                const bool echo = received.find("<methodName>Echo.echo<") < length;
                if (!echo) {
                    remember(received.substr(0, length));
                }
                received.erase(0, length);
                const std::string& reply = echo ? echo_ : answer_;
                if (::send(fd.get(), reply.data(), reply.size(), MSG_NOSIGNAL) !=
                    static_cast<ssize_t>(reply.size())) {
                    return;
                }
            }
        }
    }

    void remember(std::string request) {
        std::lock_guard lock(mutex_);
        if (firstRequest_.empty()) {
            firstRequest_ = std::move(request);
        }
    }

    const std::string answer_;
    const std::string echo_;
    UniqueFd listen_;
    std::uint16_t port_ = 0;
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<int> open_;
    std::vector<std::thread> connections_;
    std::string firstRequest_;
};

struct Setting {
    LoopbackServer server;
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
        auto* made = new Setting;
        made->active->setURL(vestrel::fromNarrow(kActiveUrl, 0));
        made->active->setName(u"active.odt");
        made->active->setStringProperty("Path", u"/bench/active.odt");
        check(made->proxy->attachToInterface(made->server.url().c_str()), "attach");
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
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (!fd || ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("raw client: no connection");
    }
    return fd;
}

void BM_RawKeepAlivePost(benchmark::State& state) {
    Setting& s = setting();
    const std::string request = s.server.firstRequest();
    const std::size_t answerSize = s.server.answer().size();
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
    const auto info = newServerInfo(env.get(), s.server.url().c_str());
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
