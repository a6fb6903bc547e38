#pragma once

// Texts another program shows on the accessibility bus, from a fuzzer's
// bytes: each ended by a zero byte, read as the bus reader reads them
// (UTF-8 of any bytes, cut and mended like a window title).

#include <cstddef>
#include <cstdint>
#include <orvane/platform/desktop/X11Properties.h>
#include <span>
#include <string>
#include <vector>

inline std::vector<std::u16string> busTexts(std::span<const std::uint8_t> bytes) {
    std::vector<std::u16string> texts;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= bytes.size(); ++at) {
        if (at == bytes.size() || bytes[at] == 0) {
            texts.push_back(orvane::platform::desktop::decodeTitle(
                orvane::platform::desktop::TextType::utf8, 8, bytes.subspan(start, at - start)));
            start = at + 1;
        }
    }
    return texts;
}
