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

} // namespace orvane::platform::http
