#include "orvane/app/HandOver.h"

#include <algorithm>

namespace orvane::app {

std::vector<std::byte> encodeHandOver(std::u16string_view path) {
    std::vector<std::byte> block;
    block.reserve((path.size() + 1) * 2);
    const auto append = [&block](char16_t unit) {
        block.push_back(static_cast<std::byte>(unit & 0xFF));
        block.push_back(static_cast<std::byte>(unit >> 8));
    };
    for (char16_t unit : path) {
        append(unit);
    }
    append(u'\0');
    return block;
}

std::optional<std::u16string> decodeHandOver(std::span<const std::byte> block,
                                             long long byteLength) {
    if (byteLength <= 0) {
        return std::nullopt;
    }
    const std::size_t readable =
        std::min({block.size(), static_cast<std::size_t>(byteLength), kMaxHandOverBytes});
    std::u16string path;
    for (std::size_t i = 0; i + 1 < readable; i += 2) {
        const auto unit = static_cast<char16_t>(std::to_integer<unsigned>(block[i]) |
                                                (std::to_integer<unsigned>(block[i + 1]) << 8));
        if (unit == u'\0') {
            return path;
        }
        path += unit;
    }
    return std::nullopt;
}

} // namespace orvane::app
