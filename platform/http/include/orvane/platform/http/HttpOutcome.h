#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace orvane::platform::http {

// How long one exchange may take. Connect is a total; send, header and body
// bound the wait for the next piece of progress; `total` bounds the whole
// exchange, so a peer that keeps trickling bytes cannot hold a call for
// ever. A phase that runs into the total fails as timed out.
struct Timeouts {
    std::chrono::milliseconds connect{5000};
    std::chrono::milliseconds send{30000};
    std::chrono::milliseconds header{120000}; // until the first byte of the answer
    std::chrono::milliseconds body{30000};    // between two pieces of the rest of the answer
    std::chrono::milliseconds total{300000};  // from the start of the exchange to its end
};

// Largest answer body we accept; an answer may announce no more, and one
// read to its end stops there.
inline constexpr std::size_t kMaxBodySize = 64u * 1024u * 1024u;
// Largest header section we accept before giving up on finding its end.
inline constexpr std::size_t kMaxHeaderSize = 64u * 1024u;

enum class Phase { connect, send, header, body };

enum class Failure {
    none,
    badAddress,       // the host name does not resolve to an IPv4 address
    badRequest,       // a request field would break the request's framing
    refused,          // nobody listens on the port
    timedOut,         // the phase's time-out passed without progress
    reset,            // the peer reset or aborted the connection
    closed,           // the peer closed before the phase was complete
    tooLarge,         // header section or body above its cap
    badContentLength, // Content-Length that is not a plain decimal number
    transferCoding,   // a Transfer-Encoding (such as chunked), which is not decoded
    notOwner,         // the socket's listener does not run as this user
    system,           // any other socket error; see systemError
};

// The result of one phase: which phase it was, and whether and how it
// failed, so callers can map each failure onto their own fault codes.
struct Outcome {
    Phase phase = Phase::connect;
    Failure failure = Failure::none;
    int systemError = 0; // errno where the failure came from the kernel

    bool ok() const { return failure == Failure::none; }
    std::string describe() const;
};

} // namespace orvane::platform::http
