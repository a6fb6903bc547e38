#pragma once

// What the windows ask of the desktop: the screen and its work area, the
// cursor and the keys, a millisecond clock, which window is in front, the
// always-on-top place, the beep, and the table of application bars. The
// program runs over the Qt backend (app/qt QtDesktopShell); tests drive a
// fake (FakeDesktopShell in app/core/tests).

#include "orvane/app/FrameGeometry.h"
#include "orvane/app/Geometry.h"

#include <cstdint>

namespace orvane::app {

class AppBarService;

// A top-level window as the shell knows it; 0 is no window.
using WindowId = std::uintptr_t;

// The sizes of the desktop's window parts, in pixels.
struct ShellMetrics {
    int borderWidth = 1;  // a thin border, across
    int borderHeight = 1; // a thin border, down
    int edgeWidth = 2;    // a 3D edge, across
    int frameHeight = 4;  // a sizing frame, down
    int captionHeight = 19;
    int menuHeight = 19;
    // The rectangle within which two clicks count as a double click.
    int doubleClickWidth = 4;
    int doubleClickHeight = 4;
    bool operator==(const ShellMetrics&) const = default;
};

class DesktopShell {
public:
    virtual ~DesktopShell() = default;

    // The primary screen, from (0, 0).
    virtual Rect screenRect() const = 0;
    // The screen less what panels and docks reserve.
    virtual Rect workArea() const = 0;
    virtual ShellMetrics metrics() const = 0;
    // What the window's decoration adds around its client area; zero for a
    // window the desktop does not decorate (yet).
    virtual FrameMargins frameMargins(WindowId window) const = 0;

    virtual Point cursorPos() const = 0;
    virtual bool isCtrlDown() const = 0;
    // The primary mouse button (the right one for a left-handed mouse).
    virtual bool isPrimaryButtonDown() const = 0;
    // Milliseconds since some fixed moment; wraps around.
    virtual std::uint32_t tickCount() const = 0;

    // The window that has the keyboard focus, 0 when it belongs to another
    // program.
    virtual WindowId foregroundWindow() const = 0;
    // The window's owner or parent window, 0 for none.
    virtual WindowId ownerOf(WindowId window) const = 0;
    // Raises and activates the window; false when the desktop refused.
    virtual bool bringToForeground(WindowId window) = 0;
    // Puts the window above (or back among) the normal windows without
    // moving, sizing or activating it.
    virtual void setTopmost(WindowId window, bool topmost) = 0;
    // Whether windows are shown whole while they move (else only at the end).
    virtual bool showsFullWindowDrag() const = 0;
    virtual void beep() = 0;

    virtual AppBarService& appBars() = 0;
};

} // namespace orvane::app
