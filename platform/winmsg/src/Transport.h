#pragma once

#include "orvane/platform/runtime/Deadline.h"
#include "orvane/platform/runtime/UniqueFd.h"

#include <chrono>
#include <memory>
#include <orvane/platform/winmsg/Types.h>
#include <span>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <vector>

namespace orvane::platform::winmsg {

using Clock = SteadyClock;

// Datagram sockets: each datagram is one whole message, a sender needs no
// connection set-up at the receiver, and SCM_CREDENTIALS comes with every
// datagram, so the receiver can check each sender's uid. Stream or seqpacket
// sockets would need an accept per sender and a listening thread.
class Transport {
public:
    // The window's endpoint at `path`, non-blocking, asking for the sender's
    // credentials on every datagram.
    static Result<UniqueFd> bind(const std::string& path);

    // 0 when a socket is bound at `path`; ENOENT when there is none;
    // ECONNREFUSED when the file is left over from a dead process.
    static int probe(const std::string& path);

    // Delivers one datagram; waits while the receiver's queue is full, at
    // most until `deadline`.
    static Status post(const std::string& path, std::span<const std::byte> datagram,
                       Clock::time_point deadline);

    // Delivers one datagram from a private socket and waits for the reply
    // with the same sequence number from the same endpoint and user.
    static Result<LResult> request(const std::string& path, std::span<const std::byte> datagram,
                                   std::uint32_t sequence, Clock::time_point deadline);

    // One received datagram with who sent it.
    struct Received {
        // One buffer of the largest size, reused and never cleared, because
        // zero-filling 64 KiB per datagram would cost more than the datagram.
        std::unique_ptr<std::byte[]> buffer;
        std::size_t size = 0;
        bool truncated = false;
        bool hasCredentials = false;
        uid_t uid = 0;
        sockaddr_un from{};
        socklen_t fromLength = 0;

        std::span<const std::byte> bytes() const { return {buffer.get(), size}; }
    };
    // False when nothing is waiting (or on an error).
    static bool receive(int fd, Received& out);

    // Best effort: a reply that cannot be queued at once is dropped, because
    // its sender has then given up or is not reading.
    static void reply(int fd, const sockaddr_un& to, socklen_t toLength,
                      std::span<const std::byte> datagram);
};

} // namespace orvane::platform::winmsg
