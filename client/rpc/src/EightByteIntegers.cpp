#include "EightByteIntegers.h"

#include "XmlScan.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace orvane {
namespace {

bool isEightByteIntegerName(std::string_view tag) {
    const std::size_t nameEnd = tag.find_first_of(" \t\r\n/>");
    const std::string_view name = tag.substr(0, nameEnd);
    return name == "i8" || name == "ex:i8";
}

// from_chars takes no "+", which XML-RPC allows before the digits.
bool isPlainEightByteInteger(std::string_view text) {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.empty() || text.front() < '0' || text.front() > '9') {
            return false;
        }
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

} // namespace

std::optional<std::string_view> firstMalformedEightByteInteger(std::string_view xml) {
    std::size_t at = 0;
    while (at < xml.size()) {
        const void* found = std::memchr(xml.data() + at, '<', xml.size() - at);
        if (found == nullptr) {
            return std::nullopt;
        }
        at = static_cast<std::size_t>(static_cast<const char*>(found) - xml.data());
        const std::string_view rest = xml.substr(at);
        if (rest.starts_with("<!--")) {
            at = xmlscan::skipPast(xml, at + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            at = xmlscan::skipPast(xml, at + 9, "]]>");
        } else if (rest.starts_with("<?")) {
            at = xmlscan::skipPast(xml, at + 2, "?>");
        } else {
            const std::size_t end = xmlscan::tagEnd(xml, at + 1);
            if (end == std::string_view::npos) {
                return std::nullopt;
            }
            if (xml[end - 1] != '/' && isEightByteIntegerName(xml.substr(at + 1, end - at - 1))) {
                const std::size_t contentEnd = std::min(xml.find('<', end + 1), xml.size());
                const std::string_view content = xml.substr(end + 1, contentEnd - end - 1);
                if (!xml.substr(contentEnd).starts_with("</") ||
                    !isPlainEightByteInteger(content)) {
                    return content;
                }
            }
            at = end + 1;
        }
        if (at == std::string_view::npos) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace orvane
