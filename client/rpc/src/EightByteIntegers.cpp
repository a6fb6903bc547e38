#include "EightByteIntegers.h"

#include "XmlScan.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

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
    std::optional<std::string_view> malformed;
    xmlscan::walkTags(xml, [&](const xmlscan::Tag& tag) {
        if (tag.kind != xmlscan::Tag::Kind::start ||
            !isEightByteIntegerName(xml.substr(tag.at + 1, tag.end - tag.at - 1))) {
            return true;
        }
        const std::size_t contentEnd = std::min(xml.find('<', tag.end + 1), xml.size());
        const std::string_view content = xml.substr(tag.end + 1, contentEnd - tag.end - 1);
        if (!xml.substr(contentEnd).starts_with("</") || !isPlainEightByteInteger(content)) {
            malformed = content;
        }
        return !malformed;
    });
    return malformed;
}

} // namespace orvane
