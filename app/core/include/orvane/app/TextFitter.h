#pragma once

// Fitting text into list cells: one line cut with "...", or several lines
// cut after the last whole word that fits before a trailing "...".

#include "orvane/app/Geometry.h"
#include "orvane/app/TextMeasurer.h"

#include <string>

namespace orvane::app {

class TextFitter {
public:
    // lineHeight: the height of a row's text line; toggleWidth: the width of
    // the list's indicator pictures, half of which stays free at the right.
    TextFitter(const TextMeasurer& measurer, int lineHeight, int toggleWidth)
        : measurer_(measurer), lineHeight_(lineHeight), toggleWidth_(toggleWidth) {}

    // Leaves 4 pixels free; text that does not fit loses characters until
    // what is left plus "..." fits, and gets "..." (even when nothing is
    // left).
    void fitWithEllipsis(std::u16string& text, int width) const;
    // Cuts text to what fits into rect (at least one line high; rect grows
    // to that) and returns the number of characters that fit.
    int fitTextToLines(std::u16string& text, Rect& rect) const;
    // The height of text wrapped to rect's width.
    int measureTextHeight(std::u16string_view text, const Rect& rect) const;
    // The character of text wrapped to width nearest to (x, y): on the line
    // at y (the last line below the text), the character under x, or the
    // line's end right of it.
    int charFromPos(std::u16string_view text, int width, Point p) const;

    const TextMeasurer& measurer() const { return measurer_; }

private:
    const TextMeasurer& measurer_;
    int lineHeight_;
    int toggleWidth_;
};

} // namespace orvane::app
