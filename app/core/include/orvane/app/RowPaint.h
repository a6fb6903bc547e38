#pragma once

// What drawing one list row amounts to, as a list of simple steps that the
// widget replays with its painter. Keeping the steps as data lets the row
// layout be tested without a display.

#include "orvane/app/Geometry.h"

#include <string>
#include <vector>

namespace orvane::app {

enum class PaintColour { window, windowText, highlight, highlightText };

// The image lists the rows draw from.
enum class IconList { noun, message, person };

struct PaintStep {
    enum class Kind {
        fill,        // rect in colour
        icon,        // image of list in rect; blended with colour by half when set
        text,        // one line, no prefix handling, in colour on background
        wrappedText, // word-wrapped in rect
    };
    Kind kind = Kind::fill;
    Rect rect;
    PaintColour colour = PaintColour::windowText;
    PaintColour background = PaintColour::window;
    IconList list = IconList::noun;
    int image = -1;
    bool blend = false;
    std::u16string text;

    static PaintStep fill(Rect rect, PaintColour colour) {
        PaintStep step;
        step.rect = rect;
        step.colour = colour;
        return step;
    }
    // blendColour: the colour drawn over the icon by half (a selected row).
    static PaintStep icon(IconList list, int image, Rect rect, PaintColour colour, bool blend) {
        PaintStep step = fill(rect, colour);
        step.kind = Kind::icon;
        step.list = list;
        step.image = image;
        step.blend = blend;
        return step;
    }
    static PaintStep line(Rect rect, std::u16string text,
                          PaintColour colour = PaintColour::windowText,
                          PaintColour background = PaintColour::window) {
        PaintStep step = fill(rect, colour);
        step.kind = Kind::text;
        step.background = background;
        step.text = std::move(text);
        return step;
    }
    static PaintStep wrapped(Rect rect, std::u16string text) {
        PaintStep step = line(rect, std::move(text));
        step.kind = Kind::wrappedText;
        return step;
    }
};

using RowPaint = std::vector<PaintStep>;

} // namespace orvane::app
