#include <orvane/platform/http/HttpConnectionPool.h>
#include <orvane/platform/runtime/ForkCount.h>

namespace orvane::platform::http {

void HttpConnectionPool::forgetIfForked() {
    const unsigned now = forksSoFar();
    if (forksSeen_ != now) {
        idle_.clear();
        forksSeen_ = now;
    }
}

std::unique_ptr<HttpConnection>
HttpConnectionPool::take(const std::string& host, std::uint16_t port, const Timeouts& timeouts) {
    std::lock_guard lock(mutex_);
    forgetIfForked();
    const auto it = idle_.find(Server(host, port));
    if (it == idle_.end()) {
        return nullptr;
    }
    auto& connections = it->second;
    while (!connections.empty()) {
        std::unique_ptr<HttpConnection> connection = std::move(connections.back());
        connections.pop_back();
        if (connection->reuse(timeouts)) {
            return connection;
        }
    }
    return nullptr;
}

void HttpConnectionPool::keep(const std::string& host, std::uint16_t port,
                              std::unique_ptr<HttpConnection> connection) {
    if (!connection || !connection->reusable()) {
        return;
    }
    std::lock_guard lock(mutex_);
    forgetIfForked();
    auto& connections = idle_[Server(host, port)];
    if (connections.size() >= kIdlePerServer) {
        connections.erase(connections.begin());
    }
    connections.push_back(std::move(connection));
}

} // namespace orvane::platform::http
