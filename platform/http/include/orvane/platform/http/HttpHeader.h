#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace orvane::platform::http {

// What an answer's header section says about the length of its body.
struct ContentLength {
    enum class Kind { absent, valid, invalid, tooLarge };
    Kind kind = Kind::absent;
    std::size_t value = 0; // only for valid
};

// Reads Content-Length from raw header text (status line and header lines,
// each ended by CRLF or a bare LF). The value must be decimal digits only, optionally
// surrounded by blanks, and at most maxValue; repeated fields must agree.
ContentLength findContentLength(std::string_view rawHeader, std::size_t maxValue);

// The value of the first header field of that name (compared without
// case), with surrounding blanks removed.
std::optional<std::string_view> findHeaderField(std::string_view rawHeader, std::string_view name);

// Whether a field of that name lists `token` (compared without case) among
// its comma-separated values, as in "Connection: close".
bool fieldHasToken(std::string_view rawHeader, std::string_view name, std::string_view token);

// Whether the connection may carry another exchange after this answer: an
// HTTP/1.1 answer that does not say "Connection: close". HTTP/1.0 answers
// end their connection.
bool keepsConnection(std::string_view rawHeader);

} // namespace orvane::platform::http
