#include "CannedRpcServer.h"

#include "LoopbackSockets.h"
#include "orvane/rpc/VovavAroziRPCProxy.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vestrel/testing/WaitReadable.h>

namespace orvane::testing {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kDeadline = std::chrono::seconds(20);

using vestrel::testing::waitReadable;

// The body of one request, or false when it does not arrive in time.
bool readRequest(int fd, std::string& body) {
    const auto deadline = Clock::now() + kDeadline;
    std::string received;
    std::size_t headerEnd = std::string::npos;
    for (;;) {
        headerEnd = received.find("\r\n\r\n");
        if (headerEnd != std::string::npos &&
            received.size() >=
                headerEnd + 4 +
                    platform::http::testing::announcedLength(received.substr(0, headerEnd))) {
            break;
        }
        char buffer[65536];
        if (!waitReadable(fd, deadline)) {
            return false;
        }
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return false;
        }
        received.append(buffer, static_cast<std::size_t>(got));
    }
    body = received.substr(headerEnd + 4);
    return true;
}

void writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0) {
            return;
        }
        done += static_cast<std::size_t>(sent);
    }
}

std::string httpResponse(const std::string& value) {
    const std::string body = "<?xml version=\"1.0\"?>\r\n<methodResponse><params><param><value>" +
                             value + "</value></param></params></methodResponse>\r\n";
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

CannedRpcServer::CannedRpcServer(std::vector<std::string> answers) : answers_(std::move(answers)) {
    if (answers_.empty()) {
        throw std::invalid_argument("a canned server needs at least one answer");
    }
    if (::pipe2(stopFds_, O_CLOEXEC) != 0) {
        throw std::runtime_error("canned server cannot make its stop pipe");
    }
    thread_ = std::thread([this] { serve(); });
}

CannedRpcServer::~CannedRpcServer() {
    ::close(stopFds_[1]);
    thread_.join();
    for (const int fd : unanswered_) {
        ::close(fd);
    }
    ::close(stopFds_[0]);
}

std::string CannedRpcServer::url() const {
    return "http://127.0.0.1:" + std::to_string(listener_.port()) + "/XMLRPC/RPC";
}

std::vector<std::string> CannedRpcServer::requests() {
    std::lock_guard lock(mutex_);
    return requests_;
}

void CannedRpcServer::serve() {
    for (std::size_t served = 0;; ++served) {
        const int fd = listener_.accept(std::chrono::steady_clock::time_point::max(), stopFds_[0]);
        if (fd < 0) {
            return;
        }
        const std::string& answer = answers_[std::min(served, answers_.size() - 1)];
        if (answerOne(fd, answer) && answer.empty()) {
            unanswered_.push_back(fd);
        } else {
            ::close(fd);
        }
    }
}

bool CannedRpcServer::answerOne(int fd, const std::string& answer) {
    std::string body;
    if (!readRequest(fd, body)) {
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(body);
    }
    if (!answer.empty()) {
        writeAll(fd, httpResponse(answer));
    }
    return true;
}

std::string CannedRpcServer::echoAnswer() {
    return "<array><data><value>" +
           strct(member("testInt", "<i4>" + std::to_string(kEchoTestInt) + "</i4>") +
                 member("testBool", "<boolean>0</boolean>")) +
           "</value></data></array>";
}

std::string CannedRpcServer::success(const std::string& value) {
    return strct(member("success", value));
}

std::string CannedRpcServer::fault(const std::string& faultStruct) {
    return strct(member("fault", faultStruct));
}

std::string CannedRpcServer::strct(const std::string& members) {
    return "<struct>" + members + "</struct>";
}

std::string CannedRpcServer::member(const std::string& name, const std::string& value) {
    return "<member><name>" + name + "</name><value>" + value + "</value></member>";
}

} // namespace orvane::testing
