#pragma once

#include "LoopbackSockets.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <orvane/platform/runtime/UniqueFd.h>
#include <string>
#include <thread>
#include <vector>

namespace orvane::platform::http::testing {

// A keep-alive server on 127.0.0.1 and a free port, and on the data
// server's socket for that port (LoopbackListener), for clients that make
// many calls: each connection gets a thread of its own, and each whole
// request on it (header section and Content-Length body) is answered at
// once, in one write, with what `answer` makes of the request. A
// connection ends when the client closes it or the server goes.
class KeepAliveHttpServer {
public:
    using Answer = std::function<std::string(const std::string& request)>;

    explicit KeepAliveHttpServer(Answer answer);
    ~KeepAliveHttpServer();
    KeepAliveHttpServer(const KeepAliveHttpServer&) = delete;
    KeepAliveHttpServer& operator=(const KeepAliveHttpServer&) = delete;

    std::uint16_t port() const { return listener_.port(); }
    // Connections accepted so far.
    int connections();

private:
    void acceptAll();
    void serve(int fd);

    const Answer answer_;
    LoopbackListener listener_;
    std::mutex mutex_;
    std::vector<UniqueFd> open_;
    std::vector<std::thread> served_;
    std::thread acceptor_;
};

} // namespace orvane::platform::http::testing
