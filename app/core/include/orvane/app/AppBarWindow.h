#pragma once

// What the application bar's logic needs of its window, and the hooks a
// window built on the bar (the main frame) answers.

#include "orvane/app/DesktopShell.h"
#include "orvane/app/Geometry.h"

namespace orvane::app {

class AppBarWindow {
public:
    virtual ~AppBarWindow() = default;

    virtual WindowId barWindowId() const = 0;
    virtual bool barWindowExists() const = 0;
    virtual bool barWindowVisible() const = 0;
    // The window rectangle (frame included) in screen coordinates.
    virtual Rect barWindowRect() const = 0;
    // Moves and sizes the window without raising or activating it.
    virtual void placeBarWindow(const Rect& rect) = 0;
    // Lets the desktop under a moving bar redraw.
    virtual void repaintTopLevels() = 0;
    // Calls ApplicationBarModel::animationFrame again and again, until it
    // answers false.
    virtual void startAnimationFrames() = 0;
    // Gives the window the keyboard focus.
    virtual void focusBarWindow() = 0;

    // A window beside the bar that moves with it: its horizontal and
    // vertical offset from the bar's top-left corner. Left as they are when
    // there is none.
    virtual void getDockSize(int& horizontal, int& vertical) const {
        (void)horizontal;
        (void)vertical;
    }
    // That window's rectangle in screen coordinates while it is shown;
    // empty otherwise. The cursor on it keeps the bar out as the bar does.
    virtual Rect besideBarRect() const { return {}; }
    virtual void onEdgeChanged(int edge) { (void)edge; }
    virtual int onEdgeChanging(int edge) {
        (void)edge;
        return 0;
    }
    virtual void onAppBarWindowArrange(bool starting) { (void)starting; }
    // A window of the bar's own that is not its child (a window beside it,
    // a status window owned by the desktop): activation moving there keeps
    // the bar out as its dialogs do.
    virtual bool isOwnWindow(WindowId window) const {
        (void)window;
        return false;
    }
    // The bar's timer is needed (docked and hiding, or sliding) or not; a
    // window runs it only while it is, so an idle floating bar never wakes.
    virtual void runBarTimer(bool needed) { (void)needed; }
};

} // namespace orvane::app
