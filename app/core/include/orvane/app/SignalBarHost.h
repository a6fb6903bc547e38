#pragma once

// What the signal bar needs of the main frame besides its application bar.

#include "orvane/app/FrameCommands.h"

#include <optional>

namespace orvane::app {

class SignalBarHost {
public:
    virtual ~SignalBarHost() = default;
    virtual CommandTarget& commandTarget() = 0;
    // The toolbar's height, 0 while it floats.
    virtual int getToolbarHeight() const = 0;
    // The header height of the current legend pane; none before the frame
    // has shown its first legend.
    virtual std::optional<int> currentHeaderHeight() const = 0;
    virtual bool frameHasMenu() const = 0;
};

} // namespace orvane::app
