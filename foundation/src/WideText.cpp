#include "vestrel/WideText.h"

#include "vestrel/UnicodeCharacter.h"
#include "vestrel/Utf16.h"

#include <algorithm>
#include <cstdint>

namespace vestrel {
namespace {

constexpr char16_t kEscape = u'\\';

// Positions in 64 bits so that start + count cannot overflow.
std::u16string clippedRange(std::u16string_view text, std::int64_t start, std::int64_t count) {
    if (start < 0) {
        count += start;
        start = 0;
    }
    const auto length = static_cast<std::int64_t>(text.size());
    count = std::min(count, length - start);
    if (count <= 0) {
        return {};
    }
    return std::u16string(
        text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count)));
}

// Lower-cases the supplementary character at i (a valid pair); returns
// false when there is none.
bool lowerPair(std::u16string& text, std::size_t i) {
    if (!utf16::isHighSurrogate(text[i]) || i + 1 >= text.size() ||
        !utf16::isLowSurrogate(text[i + 1])) {
        return false;
    }
    const char32_t lower = unicodeToLower(utf16::combine(text[i], text[i + 1]));
    text[i] = utf16::highSurrogate(lower);
    text[i + 1] = utf16::lowSurrogate(lower);
    return true;
}

} // namespace

std::u16string mid(std::u16string_view text, int start, int count) {
    return clippedRange(text, start, count);
}

std::u16string substring(std::u16string_view text, int start, int end) {
    return clippedRange(text, start, std::int64_t{end} - start);
}

std::u16string left(std::u16string_view text, int count) {
    return clippedRange(text, 0, count);
}

std::u16string fromPosition(std::u16string_view text, int start) {
    return clippedRange(text, start, static_cast<std::int64_t>(text.size()));
}

std::u16string right(std::u16string_view text, int count) {
    return clippedRange(text, static_cast<std::int64_t>(text.size()) - count, count);
}

void toLowerInPlace(std::u16string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (lowerPair(text, i)) {
            ++i;
            continue;
        }
        text[i] = static_cast<char16_t>(unicodeToLower(text[i]));
    }
}

std::u16string toLowerCopy(std::u16string_view text) {
    std::u16string copy(text);
    toLowerInPlace(copy);
    return copy;
}

std::vector<std::u16string> splitEscaped(std::u16string_view text, char16_t separator) {
    std::vector<std::u16string> list;
    if (text.size() == 1 && text[0] == kEscape) {
        return list;
    }
    std::u16string piece;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == separator) {
            list.push_back(std::move(piece));
            piece.clear();
            continue;
        }
        // A backslash at the very end escapes nothing; keep it as it is.
        if (c == kEscape && i + 1 < text.size()) {
            ++i;
        }
        piece.push_back(text[i]);
    }
    list.push_back(std::move(piece));
    return list;
}

std::u16string joinEscaped(const std::vector<std::u16string>& list, char16_t separator) {
    if (list.empty()) {
        return std::u16string(1, kEscape);
    }
    std::u16string text;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) {
            text.push_back(separator);
        }
        for (const char16_t c : list[i]) {
            if (c == separator || c == kEscape) {
                text.push_back(kEscape);
            }
            text.push_back(c);
        }
    }
    return text;
}

std::unique_ptr<char16_t[]> newWideCString(std::u16string_view text) {
    auto copy = std::make_unique<char16_t[]>(text.size() + 1);
    std::copy(text.begin(), text.end(), copy.get());
    return copy;
}

std::size_t wideStrLen(const char16_t* text) {
    if (text == nullptr) {
        return 0;
    }
    return std::char_traits<char16_t>::length(text);
}

} // namespace vestrel
