#pragma once

namespace orvane::app {

// What a pane asks of its widget.
class PaneView {
public:
    virtual ~PaneView() = default;
    // Place the children again (layoutChildren with the pane's size).
    virtual void relayout() = 0;
    virtual void invalidateHeader() = 0;
    virtual void beep() = 0;
};

} // namespace orvane::app
