#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvane::platform::http {

// One request as it goes on the wire. Unless it asks to keep its
// connection, it says "Connection: close", so the server ends the
// connection with the answer.
struct HttpRequest {
    std::string method = "GET";
    std::string host; // as written in the Host header
    std::uint16_t port = 80;
    std::string target;          // path and query, starting with "/"
    std::string userAgent;       // no User-Agent header when empty
    std::string contentType;     // no Content-Type header when empty
    std::string secret;          // the data server's (ServerSecret.h); no header when empty
    std::string body;            // POST always carries a Content-Length, even for 0
    bool keepConnection = false; // HTTP/1.1's persistent connection instead of "close"

    // The exact request bytes, or nothing when a field holds a character
    // that would let it add header lines or split the request line.
    std::optional<std::string> bytes() const;
};

} // namespace orvane::platform::http
