#pragma once

#include <cstdint>
#include <orvane/platform/http/HttpOutcome.h>
#include <string>
#include <string_view>

namespace orvane::platform::http {

// Sends a GET and returns once the server has begun its answer (its header
// section is in) or a phase failed; the body is never read. Used to poke a
// URL whose answer nobody needs. A server on this machine is reached on
// its socket (HttpConnection::openServer).
Outcome sendGet(const std::string& host, std::uint16_t port, std::string_view target,
                const Timeouts& timeouts);

} // namespace orvane::platform::http
