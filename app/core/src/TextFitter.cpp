#include "orvane/app/TextFitter.h"

#include <algorithm>
#include <vestrel/Utf16.h>

namespace orvane::app {

namespace {

constexpr std::u16string_view kEllipsis = u"...";

bool isSeparator(char16_t c) {
    return c == u' ' || c == u'\r' || c == u'\t' || c == u':' || c == u';';
}

} // namespace

std::vector<TextLine> splitParagraphs(std::u16string_view text) {
    std::vector<TextLine> paragraphs;
    const int n = static_cast<int>(text.size());
    int start = 0;
    while (start < n) {
        int end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n') {
            ++end;
        }
        paragraphs.push_back({start, end - start});
        if (end < n && text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n') {
            ++end;
        }
        start = end + 1;
    }
    if (n > 0 && (text.back() == u'\n' || text.back() == u'\r')) {
        paragraphs.push_back({n, 0});
    }
    return paragraphs;
}

std::size_t cutBetweenCharacters(std::u16string_view text, std::size_t length) {
    length = std::min(length, text.size());
    if (length > 0 && length < text.size() && vestrel::utf16::isHighSurrogate(text[length - 1]) &&
        vestrel::utf16::isLowSurrogate(text[length])) {
        --length;
    }
    return length;
}

std::u16string_view shownPart(std::u16string_view text) {
    return text.substr(0, cutBetweenCharacters(text, kMostShownUnits));
}

void TextFitter::fitWithEllipsis(std::u16string& text, int width) const {
    const int n = static_cast<int>(text.size());
    if (n == 0) {
        return;
    }
    width -= 4;
    const std::u16string_view whole = text;
    const auto prefixWidth = [&](int length) {
        return measurer_.textWidth(whole.substr(0, static_cast<std::size_t>(length)));
    };
    // Widths of starts grow with their length. The shortest start found too
    // wide by doubling bounds the search, so a subject of a megabyte is
    // measured no further than a row can show of it.
    const int shownLength = static_cast<int>(shownPart(whole).size());
    int tooWide = -1;
    for (int length = std::min(16, shownLength);; length = std::min(length * 2, shownLength)) {
        if (prefixWidth(length) > width) {
            tooWide = length;
            break;
        }
        if (length == shownLength) {
            break;
        }
    }
    if (tooWide < 0 && shownLength == n) {
        return;
    }
    // The longest start of at most n - 2 code units that fits with the dots.
    const int room = width - measurer_.textWidth(kEllipsis);
    int low = 0;
    int high = std::max(std::min(n - 2, tooWide < 0 ? shownLength : tooWide - 1), 0);
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (prefixWidth(middle) <= room) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    text.resize(cutBetweenCharacters(whole, static_cast<std::size_t>(low)));
    text += kEllipsis;
}

int TextFitter::fitTextToLines(std::u16string& text, Rect& rect, bool goesOn) const {
    const int ellipsisWidth = measurer_.textWidth(kEllipsis);
    const std::u16string whole = text;
    if (rect.height() < lineHeight_) {
        rect.bottom = rect.top + lineHeight_;
    }
    const int half = toggleWidth_ / 2;
    if (rect.width() < ellipsisWidth + half) {
        return 1;
    }
    const Point probe{rect.width() - half - ellipsisWidth,
                      std::max(0, rect.height() - lineHeight_)};
    const std::u16string_view shown = shownPart(whole);
    const Place place = placeOnLines(shown, measurer_.wrapLines(shown, rect.width()), probe);
    const auto n = static_cast<std::size_t>(place.index);
    const bool cut = n < whole.size();
    if (!cut && !goesOn) {
        return place.index;
    }
    std::u16string_view kept = std::u16string_view(whole).substr(0, n);
    if (cut && !isSeparator(whole[n])) {
        // Back to the last space of the last line shown; a line without one
        // (one long word, or a script written without spaces) is cut where
        // the dots begin.
        const std::size_t space = kept.rfind(u' ');
        if (space != std::u16string_view::npos && space != 0 &&
            space >= static_cast<std::size_t>(place.lineStart)) {
            kept = kept.substr(0, space);
        }
    }
    if (!cut) {
        // The text that goes on beyond what the row holds ends in the dots
        // on its last line, not after its line breaks.
        while (!kept.empty() && (kept.back() == u' ' || kept.back() == u'\t' ||
                                 kept.back() == u'\r' || kept.back() == u'\n')) {
            kept.remove_suffix(1);
        }
    }
    text = kept;
    text += kEllipsis;
    return place.index;
}

int TextFitter::measureTextHeight(std::u16string_view text, const Rect& rect) const {
    // The empty line after a final break counts, so an expanded row has
    // room for the whole text up to its last break.
    const auto lines = measurer_.wrapLines(shownPart(text), rect.width());
    return static_cast<int>(lines.size()) * measurer_.lineSpacing();
}

int TextFitter::charFromPos(std::u16string_view text, int width, Point p) const {
    text = shownPart(text);
    return placeOnLines(text, measurer_.wrapLines(text, width), p).index;
}

TextFitter::Place TextFitter::placeOnLines(std::u16string_view text,
                                           const std::vector<TextLine>& lines, Point p) const {
    if (lines.empty()) {
        return {};
    }
    const int spacing = std::max(1, measurer_.lineSpacing());
    const auto index = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, p.y) / spacing),
                                             lines.size() - 1);
    const TextLine line = lines[index];
    const std::u16string_view shown = text.substr(line.start, line.length);
    // Prefix widths only grow, so the first character whose right edge lies
    // beyond x is found by halving.
    int low = 0;
    int high = line.length;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (measurer_.textWidth(shown.substr(0, middle + 1)) > p.x) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return {line.start + low, line.start};
}

} // namespace orvane::app
