#pragma once

#include "orvane/app/FrameCommands.h"

class QWidget;

namespace orvane::app {

// What the toolbar needs of the main frame.
class MainToolBarHost {
public:
    virtual ~MainToolBarHost() = default;
    // Where the buttons send their commands and learn their state.
    virtual CommandTarget& commandTarget() = 0;
    // Makes the recent-noun combo box as a child of the toolbar, ready to
    // use (its history loaded); null when it cannot be made.
    virtual QWidget* createCombo(QWidget* toolbar) = 0;
    // Brings the frame to the front even when another program is there.
    virtual void bringFrameToFront() = 0;
};

} // namespace orvane::app
