#include <algorithm>
#include <cctype>
#include <orvane/platform/http/HttpHeader.h>

namespace orvane::platform::http {
namespace {

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Calls visit(value) for every header line whose field name is name; the
// status line is skipped, and lines may end in CRLF or a bare LF. Stops
// early when visit returns false.
template <typename Visit>
void forEachField(std::string_view rawHeader, std::string_view name, Visit visit) {
    std::size_t lineStart = rawHeader.find('\n');
    while (lineStart != std::string_view::npos) {
        lineStart += 1;
        const std::size_t lineEnd = rawHeader.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) {
            return;
        }
        std::string_view line = rawHeader.substr(lineStart, lineEnd - lineStart);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && sameNameIgnoringCase(line.substr(0, colon), name) &&
            !visit(trimBlanks(line.substr(colon + 1)))) {
            return;
        }
        lineStart = lineEnd;
    }
}

ContentLength parseLength(std::string_view text, std::size_t maxValue) {
    if (text.empty()) {
        return {ContentLength::Kind::invalid, 0};
    }
    std::size_t value = 0;
    bool above = false;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return {ContentLength::Kind::invalid, 0};
        }
        // Once above the cap the number only matters as "too large", so
        // stop accumulating before it can overflow.
        if (!above) {
            value = value * 10 + static_cast<std::size_t>(c - '0');
        }
        above = above || value > maxValue;
    }
    if (above) {
        return {ContentLength::Kind::tooLarge, 0};
    }
    return {ContentLength::Kind::valid, value};
}

} // namespace

std::optional<std::string_view> findHeaderField(std::string_view rawHeader, std::string_view name) {
    std::optional<std::string_view> found;
    forEachField(rawHeader, name, [&](std::string_view value) {
        found = value;
        return false;
    });
    return found;
}

bool fieldHasToken(std::string_view rawHeader, std::string_view name, std::string_view token) {
    bool found = false;
    forEachField(rawHeader, name, [&](std::string_view value) {
        while (!found && !value.empty()) {
            const std::size_t comma = value.find(',');
            found = sameNameIgnoringCase(trimBlanks(value.substr(0, comma)), token);
            value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
        }
        return !found;
    });
    return found;
}

bool keepsConnection(std::string_view rawHeader) {
    return rawHeader.starts_with("HTTP/1.1 ") && !fieldHasToken(rawHeader, "Connection", "close");
}

ContentLength findContentLength(std::string_view rawHeader, std::size_t maxValue) {
    ContentLength result;
    std::optional<std::string_view> first;
    forEachField(rawHeader, "Content-Length", [&](std::string_view value) {
        if (first && *first != value) {
            result = {ContentLength::Kind::invalid, 0};
            return false;
        }
        first = value;
        result = parseLength(value, maxValue);
        return result.kind == ContentLength::Kind::valid;
    });
    return result;
}

} // namespace orvane::platform::http
