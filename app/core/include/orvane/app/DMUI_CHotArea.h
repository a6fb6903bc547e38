#pragma once

#include "orvane/app/Geometry.h"

namespace orvane::app {

// A clickable rectangle with a command, for the windows that draw levels;
// what levelRect, anchor and highlighted mean is theirs.
class DMUI_CHotArea {
public:
    DMUI_CHotArea(Rect bounds, Rect levelRect, Point anchor, int commandId)
        : bounds(bounds), levelRect(levelRect), anchor(anchor), commandId(commandId) {}

    // Left and top edges inside, right and bottom edges outside.
    bool contains(Point p) const { return bounds.contains(p); }

    Rect bounds;
    Rect levelRect;
    Point anchor;
    int commandId = 0;
    bool highlighted = false;
};

} // namespace orvane::app
