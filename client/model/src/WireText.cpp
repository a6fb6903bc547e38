#include "orvane/model/WireText.h"

#include "vestrel/TextEncoding.h"
#include "vestrel/Utf16.h"

namespace orvane {
namespace {

constexpr char32_t kMarker = 0xFDD0;
constexpr std::string_view kMarkerUtf8 = "\xEF\xB7\x90";
// The first of the 1024 characters that hold ten bits each.
constexpr char32_t kBitsBase = 0xE000;
constexpr char32_t kFirstAboveBasicPlane = 0x10000;

void appendWireCharacter(char32_t character, std::string& out) {
    if (needsCarrying(character)) {
        appendCarried(character, out);
        return;
    }
    vestrel::appendUtf8(isXmlCharacter(character) ? character : vestrel::kReplacementCharacter,
                        out);
}

// Ten bits held by the three-byte UTF-8 form of U+E000..U+E3FF at at.
bool tenBitsAt(std::string_view text, std::size_t at, char32_t& bits) {
    if (at + 3 > text.size()) {
        return false;
    }
    const auto b0 = static_cast<unsigned char>(text[at]);
    const auto b1 = static_cast<unsigned char>(text[at + 1]);
    const auto b2 = static_cast<unsigned char>(text[at + 2]);
    if (b0 != 0xEE || b1 < 0x80 || b1 > 0x8F || (b2 & 0xC0) != 0x80) {
        return false;
    }
    bits = static_cast<char32_t>((b1 & 0x0F) << 6 | (b2 & 0x3F));
    return true;
}

// The length of the carried character at at (its marker included), with
// its value; 0 when none starts there.
std::size_t carriedAt(std::string_view text, std::size_t at, char32_t& character) {
    if (text.substr(at, kMarkerUtf8.size()) != kMarkerUtf8) {
        return 0;
    }
    const std::size_t next = at + kMarkerUtf8.size();
    if (text.substr(next, kMarkerUtf8.size()) == kMarkerUtf8) {
        character = kMarker;
        return 2 * kMarkerUtf8.size();
    }
    char32_t high = 0;
    char32_t low = 0;
    if (!tenBitsAt(text, next, high) || !tenBitsAt(text, next + 3, low)) {
        return 0;
    }
    character = kFirstAboveBasicPlane + (high << 10 | low);
    return kMarkerUtf8.size() + 6;
}

} // namespace

bool isXmlCharacter(char32_t character) {
    if (character < 0x20) {
        return character == U'\t' || character == U'\n' || character == U'\r';
    }
    return character != 0xFFFE && character != 0xFFFF && character <= 0x10FFFF &&
           !vestrel::utf16::isSurrogate(character);
}

bool needsCarrying(char32_t character) {
    return character >= kFirstAboveBasicPlane || character == kMarker;
}

std::optional<std::string> toCarriedUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t character = text[i];
        if (vestrel::utf16::isHighSurrogate(character) && i + 1 < text.size() &&
            vestrel::utf16::isLowSurrogate(text[i + 1])) {
            character = vestrel::utf16::combine(text[i], text[i + 1]);
            ++i;
        } else if (vestrel::utf16::isSurrogate(character)) {
            return std::nullopt;
        }
        appendWireCharacter(character, out);
    }
    return out;
}

std::optional<std::string> utf8ToCarriedUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t position = 0; position < utf8.size();) {
        char32_t character = 0;
        if (!vestrel::decodeUtf8Strict(utf8, position, character)) {
            return std::nullopt;
        }
        appendWireCharacter(character, out);
    }
    return out;
}

void appendCarried(char32_t character, std::string& out) {
    out += kMarkerUtf8;
    if (character == kMarker) {
        out += kMarkerUtf8;
        return;
    }
    const char32_t bits = character - kFirstAboveBasicPlane;
    vestrel::appendUtf8(kBitsBase + (bits >> 10), out);
    vestrel::appendUtf8(kBitsBase + (bits & 0x3FF), out);
}

std::string restoreCarriedUtf8(std::string_view carried) {
    std::size_t marker = carried.find(kMarkerUtf8);
    if (marker == std::string_view::npos) {
        return std::string(carried);
    }
    std::string out;
    out.reserve(carried.size());
    std::size_t copied = 0;
    while (marker != std::string_view::npos) {
        out.append(carried, copied, marker - copied);
        char32_t character = 0;
        std::size_t length = carriedAt(carried, marker, character);
        if (length == 0) {
            out += kMarkerUtf8;
            length = kMarkerUtf8.size();
        } else {
            vestrel::appendUtf8(character, out);
        }
        copied = marker + length;
        marker = carried.find(kMarkerUtf8, copied);
    }
    out.append(carried, copied);
    return out;
}

std::u16string fromCarriedUtf8(std::string_view carried) {
    return vestrel::fromNarrow(restoreCarriedUtf8(carried), vestrel::kEncodingUtf8);
}

} // namespace orvane
