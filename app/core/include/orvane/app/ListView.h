#pragma once

// What a legend list asks of the widget that shows it.

#include "orvane/app/Geometry.h"

#include <optional>
#include <string>

namespace orvane::app {

class ListView {
public:
    virtual ~ListView() = default;
    // The list's client area, (0, 0) at its top left.
    virtual Rect clientRect() const = 0;
    // Repaint the whole list.
    virtual void invalidate() = 0;
    // Rows moved: the scroll range and the screen must show them before
    // the next click is handled, so that it lands on the row it shows.
    virtual void repaintNow() { invalidate(); }
    // Rows came in out of view: the rows on screen stand as they are and
    // only the scroll range must take the new ones in before the next
    // click.
    virtual void rowsAddedOutOfView() { repaintNow(); }
    // The pointer's place in the client area while it is over the list.
    virtual std::optional<Point> pointer() const { return std::nullopt; }
    // Shows the selectable preview of the single selected message over rect.
    virtual void showPreview(const std::u16string& text, const Rect& rect) = 0;
    virtual void hidePreview() = 0;
    // The list's only row is taller than the client area: show the
    // vertical scroll bar even though there is no further row to scroll to.
    virtual void showScrollBar() {}
    // The user selected part of the preview's text.
    virtual bool hasPreviewSelection() const { return false; }
    virtual void copyPreviewSelection() {}
};

} // namespace orvane::app
