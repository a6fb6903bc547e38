#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvane::platform::http::testing {

// A listening socket on 127.0.0.1 and a free port (returned in port);
// throws when there is none.
int listenOnLoopback(std::uint16_t& port);

// The Content-Length that a request's header section announces, 0 if none.
std::size_t announcedLength(const std::string& header);

} // namespace orvane::platform::http::testing
