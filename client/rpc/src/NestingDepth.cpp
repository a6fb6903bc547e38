#include "NestingDepth.h"

#include <cstring>

namespace orvane {
namespace {

// The position just past the terminator, or npos when it never comes.
std::size_t skipPast(std::string_view xml, std::size_t from, std::string_view terminator) {
    const std::size_t at = xml.find(terminator, from);
    return at == std::string_view::npos ? at : at + terminator.size();
}

// The position of the ">" that ends the tag starting at from; quoted
// attribute values may hold ">".
std::size_t tagEnd(std::string_view xml, std::size_t from) {
    char quote = 0;
    for (std::size_t i = from; i < xml.size(); ++i) {
        const char c = xml[i];
        if (quote != 0) {
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return std::string_view::npos;
}

} // namespace

bool isNestedWithin(std::string_view xml, int limit) {
    int depth = 0;
    std::size_t at = 0;
    while (at < xml.size()) {
        const void* found = std::memchr(xml.data() + at, '<', xml.size() - at);
        if (found == nullptr) {
            return true;
        }
        at = static_cast<std::size_t>(static_cast<const char*>(found) - xml.data());
        const std::string_view rest = xml.substr(at);
        if (rest.starts_with("<!--")) {
            at = skipPast(xml, at + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            at = skipPast(xml, at + 9, "]]>");
        } else if (rest.starts_with("<?")) {
            at = skipPast(xml, at + 2, "?>");
        } else if (rest.starts_with("<!")) {
            return false;
        } else if (rest.starts_with("</")) {
            --depth;
            at = skipPast(xml, at + 2, ">");
        } else {
            const std::size_t end = tagEnd(xml, at + 1);
            if (end == std::string_view::npos) {
                return true;
            }
            if (xml[end - 1] != '/' && ++depth > limit) {
                return false;
            }
            at = end + 1;
        }
        if (at == std::string_view::npos) {
            return true;
        }
    }
    return true;
}

} // namespace orvane
