// An XML-RPC answer exactly as the transport receives it (status line,
// header lines and body) served on loopback, through the HTTP client, the
// transport and the proxy's conversion of success, fault and values.
#include "orvane/model/BaseNoun.h"
#include "orvane/model/FileInstance.h"
#include "orvane/model/TaskStatus.h"
#include "orvane/platform/http/ServerSocket.h"
#include "orvane/rpc/RpcTransport.h"
#include "orvane/rpc/VovavAroziRPCProxy.h"
#include "vestrel/PropertyValue.h"
#include "vestrel/Ref.h"
#include "vestrel/ReleasePool.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// Answers every connection with the current bytes, after reading the
// request, then closes it, so an answer without Content-Length ends.
class AnswerServer {
public:
    AnswerServer() {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (listenFd_ < 0 ||
            ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(listenFd_, 16) != 0 ||
            ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            std::abort();
        }
        port_ = ntohs(address.sin_port);
        // The system's clients reach a loopback server only on its socket in
        // the private runtime folder; the port above only names it.
        listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const std::string path = orvane::platform::http::serverSocket(port_).string();
        sockaddr_un local{};
        local.sun_family = AF_UNIX;
        if (listenFd_ < 0 || path.empty() || path.size() >= sizeof(local.sun_path)) {
            std::abort();
        }
        path.copy(local.sun_path, path.size());
        ::unlink(path.c_str());
        if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
            ::listen(listenFd_, 16) != 0) {
            std::abort();
        }
        std::thread([this] { serve(); }).detach();
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/RPC2"; }

    void setAnswer(std::string bytes) {
        std::lock_guard lock(mutex_);
        answer_ = std::move(bytes);
    }

private:
    void serve() {
        for (;;) {
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                continue;
            }
            readRequest(fd);
            std::string answer;
            {
                std::lock_guard lock(mutex_);
                answer = answer_;
            }
            for (std::size_t sent = 0; sent < answer.size();) {
                const ssize_t n =
                    ::send(fd, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) {
                    break;
                }
                sent += static_cast<std::size_t>(n);
            }
            ::close(fd);
        }
    }

    // The client sends its whole request before it reads, so reading the
    // header and Content-Length bytes of body leaves nothing unread.
    static void readRequest(int fd) {
        std::string request;
        char buffer[4096];
        std::size_t bodyStart = std::string::npos;
        std::size_t bodyLength = 0;
        for (;;) {
            if (bodyStart != std::string::npos && request.size() >= bodyStart + bodyLength) {
                return;
            }
            const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
            if (n <= 0) {
                return;
            }
            request.append(buffer, static_cast<std::size_t>(n));
            if (bodyStart == std::string::npos) {
                const std::size_t end = request.find("\r\n\r\n");
                if (end != std::string::npos) {
                    bodyStart = end + 4;
                    const std::size_t field = request.find("Content-Length:");
                    if (field != std::string::npos && field < end) {
                        bodyLength = std::strtoul(request.c_str() + field + 15, nullptr, 10);
                    }
                }
            }
        }
    }

    int listenFd_ = -1;
    std::uint16_t port_ = 0;
    std::mutex mutex_;
    std::string answer_;
};

std::string httpAnswer(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

AnswerServer* server = nullptr;
orvane::VovavAroziRPCProxy* proxy = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A private runtime folder of the fuzzer's own, where its server's socket lies.
    char folder[] = "/tmp/orvane-rpc-answer-fuzzer-XXXXXX";
    if (::mkdtemp(folder) == nullptr || ::setenv("ORVANE_RUNTIME_DIR", folder, 1) != 0) {
        std::abort();
    }
    server = new AnswerServer;
    // Generous, so a loaded machine does not turn a slow answer into a
    // time-out; an answer that never ends is cut off by the server's close.
    orvane::platform::http::Timeouts timeouts;
    timeouts.total = std::chrono::seconds(30);
    orvane::setTransportTimeouts(timeouts);
    server->setAnswer(httpAnswer(
        "<?xml version=\"1.0\"?><methodResponse><params><param><value><array><data><value>"
        "<struct><member><name>testInt</name><value><i4>" +
        std::to_string(orvane::kEchoTestInt) +
        "</i4></value></member><member><name>testBool</name><value><boolean>0</boolean>"
        "</value></member></struct></value></data></array></value></param></params>"
        "</methodResponse>"));
    vestrel::ReleasePool pool;
    proxy = new orvane::VovavAroziRPCProxy;
    if (proxy->attachToInterface(server->url().c_str()) != nullptr) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vestrel::ReleasePool pool;
    server->setAnswer(std::string(reinterpret_cast<const char*>(data), size));
    // One operation per kind of answer: a noun, a list of task states and a
    // single property value.
    auto noun = vestrel::Ref<orvane::BaseNoun>::adopt(new orvane::FileInstance);
    noun->setURL(u"file:///plan.odt");
    orvane::BaseNoun* result = nullptr;
    proxy->getFullNoun(noun.get(), result);
    orvane::TaskStatusList statuses;
    proxy->getStatus(statuses);
    vestrel::PropertyValue value;
    proxy->getNounProperty(noun.get(), u"Name", value);
    return 0;
}
