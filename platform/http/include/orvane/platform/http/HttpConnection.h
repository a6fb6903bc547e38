#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <orvane/platform/http/HttpOutcome.h>
#include <orvane/platform/runtime/UniqueFd.h>
#include <string>
#include <string_view>

namespace orvane::platform::http {

// One connection carrying HTTP exchanges, driven phase by phase: open,
// send, receiveHeader, then (only if the caller wants it) receiveBody. Each
// phase has its own time-out and reports its own failure, and the whole
// exchange must end within the total time-out. The socket is closed when
// the object goes.
class HttpConnection {
public:
    explicit HttpConnection(const Timeouts& timeouts, std::size_t maxBodySize = kMaxBodySize);

    // "localhost" means 127.0.0.1: the data server listens on IPv4 loopback
    // only, and a resolver that prefers ::1 would be refused. Starts the
    // first exchange.
    Outcome open(const std::string& host, std::uint16_t port);
    // Opens a connection to a local socket and checks that the process
    // listening there runs as this user (notOwner otherwise), before any
    // byte is sent. Starts the first exchange.
    Outcome openLocal(const std::filesystem::path& socket);
    // The connection to the data server known by host and port: on this
    // machine (a loopback address) only ever its socket in the runtime folder,
    // never the port, which another user may hold; elsewhere the port.
    Outcome openServer(const std::string& host, std::uint16_t port);
    // Starts another exchange, with these time-outs, on a connection whose
    // last exchange ended with a reusable() answer. False when it can carry
    // none: the peer closed it, or sent bytes nobody asked for, while idle.
    bool reuse(const Timeouts& timeouts);
    Outcome send(std::string_view bytes);
    // Reads up to and including the empty line that ends the header
    // section (lines may end in CRLF or in a bare LF).
    Outcome receiveHeader();
    // Status line and header lines exactly as received, with the empty line
    // that ends them.
    const std::string& rawHeader() const { return header_; }
    // Reads the body: exactly Content-Length bytes when the header gives
    // one, else everything up to the peer's close; never more than the cap.
    // An answer with a Transfer-Encoding is refused (transferCoding).
    // On failure body is left empty.
    Outcome receiveBody(std::string& body);

    // Whether any byte of the current exchange's answer has arrived.
    bool answerBegun() const { return answerBegun_; }
    // Whether another exchange may follow on this connection: the whole
    // body was read, its length was announced, nothing came after it, and
    // the answer keeps its connection (keepsConnection).
    bool reusable() const { return reusable_; }

private:
    void startExchange();
    Outcome waitUntilReady(Phase phase, short events, std::chrono::milliseconds timeout);
    Outcome readSome(Phase phase, std::chrono::milliseconds timeout, std::string& into,
                     std::size_t limit, std::size_t chunk, bool& atEnd);
    Outcome readExactly(std::string& body, std::size_t length, bool& overrun);
    Outcome readToEnd(std::string& body);

    Timeouts timeouts_;
    std::size_t maxBodySize_;
    UniqueFd fd_;
    std::chrono::steady_clock::time_point deadline_; // of the exchange under way
    std::string header_;
    std::string early_; // body bytes that arrived together with the header
    bool answerBegun_ = false;
    bool reusable_ = false;
};

} // namespace orvane::platform::http
