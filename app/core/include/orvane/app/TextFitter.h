#pragma once

// Fitting text into list cells: one line cut with "...", or several lines
// cut after the last whole word that fits before a trailing "...".

#include "orvane/app/Geometry.h"
#include "orvane/app/TextMeasurer.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::app {

// No row, header or box shows more of a text than this many code units: a
// row is at most 255 pixels high and a line at most a screen wide. A longer
// text (a subject or a body from mail is whatever the sender made it) is cut
// to this before it is measured or wrapped, so its length costs nothing.
inline constexpr std::size_t kMostShownUnits = 8192;

// text cut to at most kMostShownUnits code units, never inside a surrogate
// pair.
std::u16string_view shownPart(std::u16string_view text);

// The length of text cut to at most `length` code units, moved back by one
// where the cut would split a surrogate pair.
std::size_t cutBetweenCharacters(std::u16string_view text, std::size_t length);

class TextFitter {
public:
    // lineHeight: the height of a row's text line; toggleWidth: the width of
    // the list's indicator pictures, half of which stays free at the right.
    TextFitter(const TextMeasurer& measurer, int lineHeight, int toggleWidth)
        : measurer_(measurer), lineHeight_(lineHeight), toggleWidth_(toggleWidth) {}

    // Leaves 4 pixels free; text that does not fit is cut to the longest
    // start (at most two characters short of the whole) that fits with
    // "...", and gets "..." (even when nothing is left). The cut is found by
    // halving, so a text of any length costs a few measurements.
    void fitWithEllipsis(std::u16string& text, int width) const;
    // Cuts text to what fits into rect (at least one line high; rect grows
    // to that) and returns the number of characters that fit. A cut text
    // ends in "...", and so does one that fits but goesOn (it is the start
    // of a longer one). These three wrap only the shown part of text
    // (shownPart).
    int fitTextToLines(std::u16string& text, Rect& rect, bool goesOn = false) const;
    // The height of text wrapped to rect's width.
    int measureTextHeight(std::u16string_view text, const Rect& rect) const;
    // The character of text wrapped to width nearest to (x, y): on the line
    // at y (the last line below the text), the character under x, or the
    // line's end right of it.
    int charFromPos(std::u16string_view text, int width, Point p) const;

    const TextMeasurer& measurer() const { return measurer_; }

private:
    // A character of wrapped text and the start of its line.
    struct Place {
        int index = 0;
        int lineStart = 0;
    };
    // The place nearest to p, as charFromPos tells it.
    Place placeOnLines(std::u16string_view text, const std::vector<TextLine>& lines, Point p) const;

    const TextMeasurer& measurer_;
    int lineHeight_;
    int toggleWidth_;
};

} // namespace orvane::app
