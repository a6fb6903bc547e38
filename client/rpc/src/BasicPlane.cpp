#include "BasicPlane.h"

#include "orvane/model/WireText.h"
#include "vestrel/HexDigits.h"
#include "vestrel/TextEncoding.h"

namespace orvane {
namespace {

constexpr char32_t kMarker = 0xFDD0;
constexpr std::string_view kMarkerUtf8 = "\xEF\xB7\x90";
constexpr std::string_view kCdataStart = "<![CDATA[";
constexpr std::string_view kCdataEnd = "]]>";

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Length of a well-formed four-byte UTF-8 sequence at text[at], with its
// value; else 0.
std::size_t astralSequenceAt(std::string_view text, std::size_t at, char32_t& value) {
    if (at + 4 > text.size())
        return 0;
    const auto b0 = static_cast<unsigned char>(text[at]);
    const auto b1 = static_cast<unsigned char>(text[at + 1]);
    const auto b2 = static_cast<unsigned char>(text[at + 2]);
    const auto b3 = static_cast<unsigned char>(text[at + 3]);
    if (b0 < 0xF0 || b0 > 0xF4 || !isContinuation(b1) || !isContinuation(b2) || !isContinuation(b3))
        return 0;
    // Overlong forms (F0 80..8F) and values above U+10FFFF (F4 90..) are
    // not characters at all.
    if ((b0 == 0xF0 && b1 < 0x90) || (b0 == 0xF4 && b1 > 0x8F))
        return 0;
    value = static_cast<char32_t>((b0 & 0x07) << 18 | (b1 & 0x3F) << 12 | (b2 & 0x3F) << 6 |
                                  (b3 & 0x3F));
    return 4;
}

// Length of a character reference "&#...;" at text[at] whose value lies
// above U+FFFF and within Unicode or is U+FDD0, with that value; else 0.
std::size_t carriedReferenceAt(std::string_view text, std::size_t at, char32_t& character) {
    if (text.substr(at, 2) != "&#")
        return 0;
    std::size_t i = at + 2;
    const bool hex = i < text.size() && text[i] == 'x';
    if (hex)
        ++i;
    const std::size_t digitsStart = i;
    // Leading zeros add nothing to the value; only the digits after them
    // are bounded.
    while (i < text.size() && text[i] == '0') {
        ++i;
    }
    const std::size_t significantStart = i;
    unsigned long value = 0;
    for (; i < text.size() && i - significantStart < 8; ++i) {
        const char c = text[i];
        const int digit = hex ? vestrel::hexDigitValue(static_cast<unsigned char>(c))
                              : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0)
            break;
        value = value * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
    }
    if (i == digitsStart || i >= text.size() || text[i] != ';')
        return 0;
    if ((value < 0x10000 && value != kMarker) || value > 0x10FFFF)
        return 0;
    character = static_cast<char32_t>(value);
    return i + 1 - at;
}

std::size_t nextInterestingByte(std::string_view text, std::size_t from) {
    for (; from < text.size(); ++from) {
        const auto c = static_cast<unsigned char>(text[from]);
        if (c == '<' || c == ']' || c == '&' || c >= 0xF0 || c == 0xEF)
            break;
    }
    return from;
}

} // namespace

bool mayNeedCarrying(std::string_view xml) {
    for (const char c : xml) {
        if (static_cast<unsigned char>(c) >= 0xEF) {
            return true;
        }
    }
    return xml.find("&#") != std::string_view::npos;
}

std::string carryAboveBasicPlane(std::string_view xml) {
    std::string out;
    out.reserve(xml.size());
    bool inCdata = false;
    for (std::size_t at = 0; at < xml.size();) {
        // Only these bytes can start anything this function changes; copy
        // the runs between them in one piece.
        const std::size_t next = nextInterestingByte(xml, at);
        if (next > at) {
            out.append(xml, at, next - at);
            at = next;
            continue;
        }
        if (!inCdata && xml.substr(at, kCdataStart.size()) == kCdataStart) {
            inCdata = true;
            out += kCdataStart;
            at += kCdataStart.size();
            continue;
        }
        if (inCdata && xml.substr(at, kCdataEnd.size()) == kCdataEnd) {
            inCdata = false;
            out += kCdataEnd;
            at += kCdataEnd.size();
            continue;
        }
        char32_t character = 0;
        if (xml.substr(at, kMarkerUtf8.size()) == kMarkerUtf8) {
            appendCarried(kMarker, out);
            at += kMarkerUtf8.size();
            continue;
        }
        if (const std::size_t n = astralSequenceAt(xml, at, character)) {
            appendCarried(character, out);
            at += n;
            continue;
        }
        if (const std::size_t n = inCdata ? 0 : carriedReferenceAt(xml, at, character)) {
            appendCarried(character, out);
            at += n;
            continue;
        }
        out += xml[at++];
    }
    return out;
}

std::optional<std::size_t> firstMalformedUtf8(std::string_view text) {
    for (std::size_t position = 0; position < text.size();) {
        if (static_cast<unsigned char>(text[position]) < 0x80) {
            ++position;
            continue;
        }
        const std::size_t start = position;
        char32_t value = 0;
        if (!vestrel::decodeUtf8Strict(text, position, value)) {
            return start;
        }
    }
    return std::nullopt;
}

} // namespace orvane
