#pragma once

#include <cstddef>
#include <string>

namespace orvane {

// Takes the status code and status text ("404 Not Found") from the first
// line of raw response header text. The code is the number before the
// blank that ends it (or before the line's end when no reason phrase
// follows) and is left unchanged when the line has no blank. The text is
// at most 128 characters; when no line end (CR, or a bare LF) comes within
// them the result is false and statusText holds those 128 characters.
bool parseStatusLine(const char* headers, std::size_t length, std::string& statusText,
                     int& statusCode);

} // namespace orvane
