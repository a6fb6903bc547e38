#pragma once

#include "orvane/app/Geometry.h"

namespace orvane::app {

// Decides where the picture of a drag out of a legend list is shown: only
// once the pointer has gone 10 pixels sideways from where the drag began,
// and only while it is inside the main frame.
class DMUI_COleDropSource {
public:
    static constexpr int kThreshold = 10;

    enum class ImageChange { none, enter, move, leave };

    // A new drag began at start (screen coordinates); the picture is hidden.
    void start(Point start);
    // The pointer is at pointer; frame is the main frame's window rectangle
    // (screen coordinates). What happens to the picture now.
    ImageChange giveFeedback(Point pointer, const Rect& frame);

    // The pointer went far enough sideways during this drag.
    bool moved() const { return moved_; }
    bool imageShown() const { return !imageOutside_; }

private:
    Point start_;
    bool imageOutside_ = true;
    bool moved_ = false;
};

} // namespace orvane::app
