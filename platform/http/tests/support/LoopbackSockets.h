#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <orvane/platform/runtime/UniqueFd.h>
#include <string>

namespace orvane::platform::http::testing {

// A test server's listeners: a free port on 127.0.0.1, and under that
// port's number the data server's socket in this user's runtime folder,
// where the clients of a server on this machine connect
// (HttpConnection::openServer). The socket's file goes with the object.
class LoopbackListener {
public:
    // Throws when either cannot be made.
    LoopbackListener();
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    std::uint16_t port() const { return port_; }
    // Ends every wait for a connection, now and later.
    void shutdown();
    // The next connection on either listener; -1 once shut down, at the
    // deadline, or when stopFd (if not -1) becomes readable.
    int accept(std::chrono::steady_clock::time_point deadline, int stopFd = -1);

private:
    UniqueFd tcp_;
    UniqueFd local_;
    std::filesystem::path socketFile_;
    std::uint16_t port_ = 0;
};

// A listening socket on 127.0.0.1 and a free port (returned in port);
// throws when there is none.
int listenOnLoopback(std::uint16_t& port);

// The Content-Length that a request's header section announces, 0 if none.
std::size_t announcedLength(const std::string& header);

} // namespace orvane::platform::http::testing
