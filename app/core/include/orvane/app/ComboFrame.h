#pragma once

#include <orvane/model/BaseNoun.h>

namespace orvane::app {

// What the combo asks of the main frame.
class ComboFrame {
public:
    virtual ~ComboFrame() = default;
    // Makes the noun the server's active noun; false when it did not become
    // active (not connected, or refused).
    virtual bool activateNoun(BaseNoun* noun, bool showInCombo) = 0;
    // The legend on show is worth remembering.
    virtual bool hasRelatedNouns() = 0;
    // The legend shown (LegendIndex), kNoLegend before the first.
    virtual int shownLegend() const = 0;
};

} // namespace orvane::app
