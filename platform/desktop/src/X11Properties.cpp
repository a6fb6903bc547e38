#include "orvane/platform/desktop/X11Properties.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vestrel/TextEncoding.h>

namespace orvane::platform::desktop {

namespace {

// The bytes before the first NUL.
std::string_view untilNul(std::span<const std::uint8_t> bytes) {
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return {reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::size_t>(end - bytes.begin())};
}

std::u16string latin1(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (const char byte : text) {
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(byte)));
    }
    return out;
}

std::u16string cut(std::u16string text) {
    if (text.size() > kMaxTitleUnits) {
        // Never leave half a surrogate pair at the end.
        std::size_t size = kMaxTitleUnits;
        if (text[size - 1] >= 0xD800 && text[size - 1] <= 0xDBFF) {
            --size;
        }
        text.resize(size);
    }
    return text;
}

} // namespace

std::u16string decodeTitle(TextType type, int format, std::span<const std::uint8_t> bytes) {
    if (format != 8) {
        return {};
    }
    // A UTF-8 character is at most four bytes: more input than this cannot
    // add to what is kept.
    auto text = untilNul(bytes);
    text = text.substr(0, std::min(text.size(), kMaxTitleUnits * 4));
    switch (type) {
    case TextType::utf8:
        return cut(vestrel::fromNarrow(text, vestrel::kEncodingUtf8));
    case TextType::latin1:
        return cut(latin1(text));
    case TextType::other:
        break;
    }
    std::string ascii;
    for (const char byte : text) {
        if (static_cast<unsigned char>(byte) >= 0x20 && static_cast<unsigned char>(byte) < 0x7F) {
            ascii.push_back(byte);
        }
    }
    return cut(latin1(ascii));
}

WindowClass decodeWindowClass(int format, std::span<const std::uint8_t> bytes) {
    if (format != 8) {
        return {};
    }
    const auto instance = untilNul(bytes);
    WindowClass out;
    out.instance = cut(latin1(instance));
    if (instance.size() < bytes.size()) {
        out.className = cut(latin1(untilNul(bytes.subspan(instance.size() + 1))));
    }
    if (out.className.empty()) {
        out.className = out.instance;
    }
    return out;
}

std::vector<std::uint32_t> decodeCardinals(int format, std::span<const std::uint8_t> bytes) {
    std::vector<std::uint32_t> out;
    if (format != 32) {
        return out;
    }
    out.resize(bytes.size() / 4);
    if (!out.empty()) {
        std::memcpy(out.data(), bytes.data(), out.size() * 4);
    }
    return out;
}

} // namespace orvane::platform::desktop
