#pragma once

// What the project and person documents, the drag source and the drop
// target need of the main frame.

#include <orvane/model/BaseNoun.h>

namespace orvane::app {

class DocumentFrame {
public:
    virtual ~DocumentFrame() = default;

    // Makes the noun the active one (the legend follows) and, when asked,
    // shows it in the recent-noun combo. The frame takes its own reference.
    virtual void activateNoun(BaseNoun& noun, bool showInCombo) = 0;
    // The active noun, a reference of the frame's own; null before any.
    virtual BaseNoun* activeNoun() = 0;
    // The combo's setCurrentNoun: shows the noun and, with remember, keeps
    // it in the recent-noun history when its legend is worth remembering.
    virtual void setComboNoun(BaseNoun& noun, bool remember) = 0;
    // Appends the nouns selected in the list of the shown pane, one
    // reference each for the caller.
    virtual void selectedNouns(NounVector& nouns) = 0;
};

} // namespace orvane::app
