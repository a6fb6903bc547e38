#include "ScriptedHttpServer.h"

#include "LoopbackSockets.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vestrel/testing/Eventually.h>
#include <vestrel/testing/WaitReadable.h>

namespace orvane::platform::http::testing {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStepDeadline = std::chrono::seconds(20);
// The client may take long to come: it builds its request first, and a
// request of many megabytes takes a sanitised build on a loaded machine
// well over a step's time. The destructor ends the wait for one that
// never comes.
constexpr auto kAcceptDeadline = std::chrono::seconds(180);
constexpr auto kDripPause = std::chrono::milliseconds(20);

using vestrel::testing::waitReadable;

// Reads more bytes; false at the end of the stream, an error or the deadline.
bool readMore(int fd, std::string& into, Clock::time_point deadline) {
    if (!waitReadable(fd, deadline)) {
        return false;
    }
    char buffer[65536];
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) {
        return false;
    }
    into.append(buffer, static_cast<std::size_t>(got));
    return true;
}

// Reads until the header section of the request that starts at `from` is
// in; headerEnd is where its body starts, or npos.
void readUntilHeaderEnd(int fd, std::string& received, std::size_t from, std::size_t& headerEnd,
                        Clock::time_point deadline) {
    while ((headerEnd = received.find("\r\n\r\n", from)) == std::string::npos) {
        if (!readMore(fd, received, deadline)) {
            return;
        }
    }
    headerEnd += 4;
}

void writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return;
        }
        done += static_cast<std::size_t>(sent);
    }
}

// Waits until the client has acknowledged every byte written to it. A
// reset throws away whatever is still unsent or unacknowledged, and on a
// loaded machine the reset can even overtake bytes already sent; a client
// that is meant to read an answer before the reset must get all of it.
void waitUntilDelivered(int fd, Clock::time_point deadline) {
    // A local socket's write puts the bytes straight into the client's queue,
    // where they outlast the close; they leave it only as the client reads.
    int domain = 0;
    socklen_t length = sizeof domain;
    if (::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &length) == 0 && domain == AF_UNIX) {
        return;
    }
    vestrel::testing::eventually(
        [fd] {
            int pending = 0;
            return ::ioctl(fd, SIOCOUTQ, &pending) != 0 || pending == 0;
        },
        deadline - Clock::now(), vestrel::testing::Rest{std::chrono::milliseconds(1)});
}

} // namespace

Step readRequest() {
    return {Step::Kind::readRequest, {}};
}
Step readHeader() {
    return {Step::Kind::readHeader, {}};
}
Step write(std::string bytes) {
    return {Step::Kind::write, std::move(bytes)};
}
Step drip(std::string bytes) {
    return {Step::Kind::drip, std::move(bytes)};
}
Step holdOpen() {
    return {Step::Kind::holdOpen, {}};
}
Step stall() {
    return {Step::Kind::stall, {}};
}
Step closeConnection() {
    return {Step::Kind::close, {}};
}
Step resetConnection() {
    return {Step::Kind::reset, {}};
}

ScriptedHttpServer::ScriptedHttpServer(const std::vector<Step>& script, int connections)
    : ScriptedHttpServer(
          std::vector<std::vector<Step>>(static_cast<std::size_t>(connections), script)) {}

ScriptedHttpServer::ScriptedHttpServer(std::vector<std::vector<Step>> scripts)
    : scripts_(std::move(scripts)) {
    thread_ = std::thread([this] { serve(); });
}

ScriptedHttpServer::~ScriptedHttpServer() {
    release();
    // Wakes an accept that waits for a client that never came.
    listener_.shutdown();
    if (thread_.joinable()) {
        thread_.join();
    }
}

std::vector<std::string> ScriptedHttpServer::received() {
    // The client is done: a connection that has not come by now never will.
    listener_.shutdown();
    if (thread_.joinable()) {
        thread_.join();
    }
    std::lock_guard lock(mutex_);
    return received_;
}

void ScriptedHttpServer::release() {
    {
        std::lock_guard lock(mutex_);
        released_ = true;
    }
    releasedChanged_.notify_all();
}

void ScriptedHttpServer::serve() {
    for (const auto& script : scripts_) {
        const int fd = listener_.accept(Clock::now() + kAcceptDeadline);
        if (fd < 0) {
            return;
        }
        std::string received;
        runScript(fd, script, received);
        std::lock_guard lock(mutex_);
        received_.push_back(std::move(received));
    }
}

void ScriptedHttpServer::runScript(int fd, const std::vector<Step>& script, std::string& received) {
    bool open = true;
    std::size_t consumed = 0; // where the next request on this connection starts
    for (const Step& step : script) {
        const auto deadline = Clock::now() + kStepDeadline;
        std::size_t headerEnd = 0;
        switch (step.kind) {
        case Step::Kind::readRequest: {
            readUntilHeaderEnd(fd, received, consumed, headerEnd, deadline);
            if (headerEnd == std::string::npos) {
                break;
            }
            const std::size_t end =
                headerEnd + announcedLength(received.substr(consumed, headerEnd - consumed));
            while (received.size() < end) {
                if (!readMore(fd, received, deadline)) {
                    break;
                }
            }
            consumed = end;
            break;
        }
        case Step::Kind::readHeader:
            readUntilHeaderEnd(fd, received, consumed, headerEnd, deadline);
            break;
        case Step::Kind::write:
            writeAll(fd, step.bytes);
            break;
        case Step::Kind::drip:
            for (char byte : step.bytes) {
                if (::send(fd, &byte, 1, MSG_NOSIGNAL) != 1) {
                    break;
                }
                std::unique_lock lock(mutex_);
                if (releasedChanged_.wait_for(lock, kDripPause, [this] { return released_; })) {
                    break;
                }
            }
            break;
        case Step::Kind::holdOpen: {
            std::string dropped;
            while (readMore(fd, dropped, deadline)) {
                dropped.clear();
            }
            break;
        }
        case Step::Kind::stall: {
            std::unique_lock lock(mutex_);
            releasedChanged_.wait_until(lock, deadline, [this] { return released_; });
            break;
        }
        case Step::Kind::close:
            ::close(fd);
            open = false;
            break;
        case Step::Kind::reset: {
            waitUntilDelivered(fd, deadline);
            linger abort{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            ::close(fd);
            open = false;
            break;
        }
        }
        if (!open) {
            return;
        }
    }
    ::close(fd);
}

std::uint16_t closedPort() {
    std::uint16_t port = 0;
    const int fd = listenOnLoopback(port);
    ::close(fd);
    return port;
}

} // namespace orvane::platform::http::testing
