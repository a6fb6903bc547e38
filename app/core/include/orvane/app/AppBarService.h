#pragma once

// The desktop's table of application bars: windows docked to a screen edge,
// each told when the bars' places change or a full-screen program comes and
// goes. The desktop has no such service of its own; the program's bars keep
// this table in process, which is what a bar that reserves no space can
// observe of the service anyway.

#include "orvane/app/AppBarState.h"
#include "orvane/app/DesktopShell.h"
#include "orvane/app/Geometry.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace orvane::app {

// Notification codes a bar receives, with their argument.
inline constexpr int kBarPositionsChanged = 1; // argument 0
inline constexpr int kFullScreenApp = 2;       // argument 1 opened, 0 closed
inline constexpr int kWindowArrange = 3;       // argument 1 starts, 0 ends

class AppBarService {
public:
    using Notify = std::function<void(int code, std::intptr_t argument)>;

    // Registers the bar; false when it is registered already.
    bool add(WindowId bar, Notify notify);
    // False when the bar was not registered.
    bool remove(WindowId bar);
    bool contains(WindowId bar) const;

    // The proposed rectangle at the edge, narrowed so that it leaves the
    // space other bars reserve at that edge.
    Rect queryPosition(WindowId bar, int edge, Rect proposed) const;
    // Reserves the (narrowed) rectangle for the bar at the edge and answers
    // it; an empty rectangle reserves nothing. The other bars hear of a
    // change. Nothing for a bar that is not registered.
    Rect setPosition(WindowId bar, int edge, Rect proposed);
    // The space the bar reserves; empty when none.
    Rect reserved(WindowId bar) const;

    // The auto-hide bar of the edge, 0 when none.
    WindowId autoHideBar(int edge) const;
    // Claims or gives up the edge's one auto-hide place; false when another
    // bar holds it or the bar is not registered.
    bool setAutoHideBar(WindowId bar, int edge, bool autoHide);

    // The desktop's own reports, passed to every registered bar.
    void reportFullScreenApp(bool opened);
    void reportWindowArrange(bool starting);

private:
    struct Entry {
        WindowId bar = 0;
        Notify notify;
        int edge = kEdgeNone;
        Rect reserved;
        int autoHideEdge = kEdgeNone;
    };
    Entry* find(WindowId bar);
    const Entry* find(WindowId bar) const;
    void broadcast(int code, std::intptr_t argument, WindowId except);

    std::vector<Entry> entries_;
};

} // namespace orvane::app
