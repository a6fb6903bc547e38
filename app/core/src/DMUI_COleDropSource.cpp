#include "orvane/app/DMUI_COleDropSource.h"

#include <cstdlib>

namespace orvane::app {

void DMUI_COleDropSource::start(Point start) {
    start_ = start;
    imageOutside_ = true;
    moved_ = false;
}

DMUI_COleDropSource::ImageChange DMUI_COleDropSource::giveFeedback(Point pointer,
                                                                   const Rect& frame) {
    if (std::abs(pointer.x - start_.x) < kThreshold) {
        return ImageChange::none;
    }
    moved_ = true;
    // The frame less its left, top and bottom edge; the right edge stays.
    const Rect inside{frame.left + 1, frame.top + 1, frame.right, frame.bottom - 1};
    if (inside.contains(pointer)) {
        if (imageOutside_) {
            imageOutside_ = false;
            return ImageChange::enter;
        }
        return ImageChange::move;
    }
    if (!imageOutside_) {
        imageOutside_ = true;
        return ImageChange::leave;
    }
    return ImageChange::none;
}

} // namespace orvane::app
