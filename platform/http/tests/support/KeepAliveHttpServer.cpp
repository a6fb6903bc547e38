#include "KeepAliveHttpServer.h"

#include "LoopbackSockets.h"

#include <sys/socket.h>

namespace orvane::platform::http::testing {
namespace {

// The length of the first whole request in `received`, or 0 while it is
// still arriving.
std::size_t wholeRequest(const std::string& received) {
    const std::size_t end = received.find("\r\n\r\n");
    if (end == std::string::npos) {
        return 0;
    }
    const std::size_t total = end + 4 + announcedLength(received.substr(0, end));
    return received.size() >= total ? total : 0;
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(sent);
    }
    return true;
}

} // namespace

KeepAliveHttpServer::KeepAliveHttpServer(Answer answer) : answer_(std::move(answer)) {
    acceptor_ = std::thread([this] { acceptAll(); });
}

KeepAliveHttpServer::~KeepAliveHttpServer() {
    // Wakes the accept and every read that waits for a client's next call:
    // clients keep their connections open for as long as they like.
    listener_.shutdown();
    acceptor_.join();
    std::lock_guard lock(mutex_);
    for (const UniqueFd& fd : open_) {
        ::shutdown(fd.get(), SHUT_RDWR);
    }
    for (std::thread& thread : served_) {
        thread.join();
    }
}

int KeepAliveHttpServer::connections() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(open_.size());
}

void KeepAliveHttpServer::acceptAll() {
    for (;;) {
        const int fd = listener_.accept(std::chrono::steady_clock::time_point::max());
        if (fd < 0) {
            return;
        }
        std::lock_guard lock(mutex_);
        open_.emplace_back(fd);
        served_.emplace_back([this, fd] { serve(fd); });
    }
}

// The descriptor stays open until the server goes, so that it is never
// another one by the time the server shuts it down.
void KeepAliveHttpServer::serve(int fd) {
    std::string received;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return;
        }
        received.append(buffer, static_cast<std::size_t>(got));
        while (const std::size_t length = wholeRequest(received)) {
            const std::string request = received.substr(0, length);
            received.erase(0, length);
            if (!writeAll(fd, answer_(request))) {
                return;
            }
        }
    }
}

} // namespace orvane::platform::http::testing
