#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <orvane/platform/http/HttpConnection.h>
#include <string>
#include <utility>
#include <vector>

namespace orvane::platform::http {

// Idle connections kept for the next exchange with the same server (host
// and port), shared by every thread that calls it, at most
// kIdlePerServer per server: a connection beyond that is closed. A
// connection is never handed to another process: after fork() the child
// finds the pool empty (and only closes its own copies of the parent's).
class HttpConnectionPool {
public:
    static constexpr std::size_t kIdlePerServer = 4;

    // The connection most recently kept for host:port, ready for its next
    // exchange with these time-outs, or nullptr. Connections that the
    // server has closed meanwhile are dropped on the way.
    std::unique_ptr<HttpConnection> take(const std::string& host, std::uint16_t port,
                                         const Timeouts& timeouts);
    // Keeps a connection whose last answer was reusable(); others are closed.
    void keep(const std::string& host, std::uint16_t port,
              std::unique_ptr<HttpConnection> connection);

private:
    using Server = std::pair<std::string, std::uint16_t>;

    void forgetIfForked();

    std::mutex mutex_;
    // The number of forks this process had gone through when idle_ was
    // last filled.
    unsigned forksSeen_ = 0;
    std::map<Server, std::vector<std::unique_ptr<HttpConnection>>> idle_;
};

} // namespace orvane::platform::http
