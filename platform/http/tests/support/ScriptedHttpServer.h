#pragma once

#include "LoopbackSockets.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvane::platform::http::testing {

// One thing the server does on a connection, in script order.
struct Step {
    enum class Kind {
        readRequest, // header section and the Content-Length body
        readHeader,  // header section only; the body stays unread
        write,       // the given bytes
        drip,        // the given bytes one at a time, a short pause after each
        holdOpen,    // read and drop until the client closes (or the deadline)
        stall,       // read nothing until the test calls release() (or the deadline)
        close,       // orderly close
        reset,       // once the client has acknowledged what was written, close with
                     // SO_LINGER 0, so the client sees a reset
    };
    Kind kind;
    std::string bytes;
};

Step readRequest();
Step readHeader();
Step write(std::string bytes);
Step drip(std::string bytes);
Step holdOpen();
Step stall();
Step closeConnection();
Step resetConnection();

// A server on 127.0.0.1 and a free port, and on the data server's socket
// for that port (LoopbackListener), that answers with canned bytes,
// runs a script per accepted connection, one connection after another,
// and records the bytes it read. Every wait in it has a deadline, so a
// client that misbehaves fails its test instead of hanging it.
class ScriptedHttpServer {
public:
    explicit ScriptedHttpServer(const std::vector<Step>& script, int connections = 1);
    // One script per connection, in the order the connections come.
    explicit ScriptedHttpServer(std::vector<std::vector<Step>> scripts);
    ~ScriptedHttpServer();
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    std::uint16_t port() const { return listener_.port(); }
    // Ends every stall step, now and later.
    void release();
    // Once the client is done: waits for the scripts to end and returns what
    // each connection sent. Connections that never came are not waited for.
    std::vector<std::string> received();

private:
    void serve();
    void runScript(int fd, const std::vector<Step>& script, std::string& received);

    std::vector<std::vector<Step>> scripts_;
    LoopbackListener listener_;
    std::mutex mutex_;
    std::condition_variable releasedChanged_;
    bool released_ = false;
    std::vector<std::string> received_;
    std::thread thread_;
};

// A port on 127.0.0.1 that nobody listens on, with no socket of its number.
std::uint16_t closedPort();

} // namespace orvane::platform::http::testing
