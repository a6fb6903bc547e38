#include "NestingDepth.h"

#include "XmlScan.h"

#include <cstring>

namespace orvane {

using xmlscan::skipPast;
using xmlscan::tagEnd;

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
