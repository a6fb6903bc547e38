#pragma once

// What the legend panes and their lists need of the main frame.

#include "orvane/app/LegendItems.h"
#include "orvane/model/LegendData.h"

#include <functional>
#include <vector>

namespace orvane {
class VovavAroziProxy;
}

namespace orvane::app {

class LegendChildWndModel;

class LegendFrame {
public:
    virtual ~LegendFrame() = default;

    // False once the main window is gone.
    virtual bool hasMainWindow() const { return true; }
    // Null while not connected.
    virtual VovavAroziProxy* proxy() = 0;
    // A legend fetch is running.
    virtual bool isBusy() const = 0;
    virtual void setCurrentPane(LegendChildWndModel* pane) = 0;
    // The stored first and further parts of the legend; read while the frame
    // holds its data lock, so null only before any part arrived.
    virtual const LegendData* firstData() const = 0;
    virtual const LegendData* moreData() const = 0;
    // The rows of the part being shown that were made ready off the window
    // thread, for the list of legend index; each list's rows are handed
    // out once. Empty where the list makes its rows from the part's nouns.
    virtual LegendItemList takeReadyItems(int /*legend*/) { return {}; }
    // Level 0 to 100 of legend index (0 messages, 1 files, 2 people).
    virtual void setLegendProgress(int index, int percent) = 0;
    virtual void updateStatusText() = 0;
    // One pane's columns changed: the twin pane of the same kind follows.
    virtual void forwardHeaderChange(LegendChildWndModel* pane, const std::vector<int>& widths) = 0;
    virtual void setTopMost(bool topMost) = 0;
    // The user's "always on top" setting.
    virtual bool alwaysOnTop() const = 0;
    // Runs one call to the data server and returns when it has ended. The
    // program's window runs it on a thread of its own while its events go
    // on, so a server that does not answer never freezes it.
    virtual void runServerCall(const std::function<void()>& call) { call(); }
};

} // namespace orvane::app
