#pragma once

// The floating status window without its window: three picture buttons
// (messages, files, people) with a level bar beside each, which button is
// hot under the mouse, and the opacity the settings give it.

#include "orvane/app/Geometry.h"

#include <array>

namespace orvane::app {

class StatusBarModel {
public:
    static constexpr int kWidth = 56;
    static constexpr int kHeight = 138;
    static constexpr int kButtonCount = 3;
    static constexpr int kHoverTimerId = 1023;
    static constexpr int kHoverTimerMs = 200;

    struct Button {
        int command;
        Rect button;
        Rect bar;
    };
    static const std::array<Button, kButtonCount>& buttons();

    // Clamped to 0..100; true when the level changed.
    bool setLevel(int index, int level);
    int level(int index) const { return levels_.at(index); }

    // The button under a client point, -1 for none.
    static int buttonAt(Point point);
    // The command a click at the point sends to the frame; 0 for none.
    static int commandAt(Point point);

    // What the window does after a hover event.
    struct HoverChange {
        bool repaint = false;
        bool startTimer = false;
        bool stopTimer = false;
    };
    // The mouse moved over the client area or the caption (client point).
    HoverChange mouseMoved(Point point);
    // The mouse moved over the frame elsewhere.
    HoverChange mouseLeft();
    // The hover timer: the hot button cools once the pointer left it.
    HoverChange hoverTimer(Point pointer);
    // -1 while no button is hot.
    int hotIndex() const { return hot_; }

    // 0 to 255 from a percentage of opacity.
    static int alphaForPercent(int percent);

private:
    std::array<int, kButtonCount> levels_{};
    int hot_ = -1;
};

} // namespace orvane::app
