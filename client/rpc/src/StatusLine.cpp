#include "StatusLine.h"

#include <string_view>

namespace orvane {
namespace {

constexpr std::size_t kMaxStatusText = 128;

// The decimal number at the start of text; a run of more digits than any
// status code has counts as no number.
int leadingNumber(std::string_view text) {
    int value = 0;
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        if (digits == 9) {
            return 0;
        }
        value = value * 10 + (text[digits] - '0');
        ++digits;
    }
    return value;
}

} // namespace

bool parseStatusLine(const char* headers, std::size_t length, std::string& statusText,
                     int& statusCode) {
    const std::string_view all(headers, length);
    // Only the status line counts: a blank in a later header line must not
    // be taken for the one after the HTTP version.
    const std::string_view line = all.substr(0, all.find_first_of("\r\n"));
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) {
        return false;
    }

    const std::string_view rest = all.substr(blank + 1);
    bool codeSet = false;
    for (std::size_t i = 0; i < rest.size() && i < kMaxStatusText; ++i) {
        const std::string_view copied = rest.substr(0, i);
        if (rest[i] == ' ' && !codeSet) {
            statusCode = leadingNumber(copied);
            codeSet = true;
        }
        // The header reader also takes lines ended by a bare LF.
        if (rest[i] == '\r' || rest[i] == '\n') {
            if (!codeSet) {
                statusCode = leadingNumber(copied);
            }
            statusText = std::string(copied);
            return true;
        }
    }
    statusText = std::string(rest.substr(0, kMaxStatusText));
    return false;
}

} // namespace orvane
