#pragma once

// What the program asks of the X server itself where Qt has no word for
// it. Each does nothing (or answers nothing) on another platform.

#include <QPoint>
#include <cstdint>
#include <optional>

class QWidget;

namespace orvane::app {

// Whether the pointer's first button is down now, as the X server knows
// it, also while the window manager holds the pointer for a drag of a
// title bar (Qt sees no button then); none off X11.
std::optional<bool> x11PrimaryButtonDown();

// Where the top-level window's client area stands on the screen now, as the
// X server knows it: while the window manager moves a window by its title
// bar it tells the window only at the end. None off X11.
std::optional<QPoint> x11ClientTopLeft(const QWidget& window);

// Takes the top-level window off the screen (withdrawn, so the window
// manager lets it go) or puts it back where it was placed, with the window
// manager's states (such as staying above) it had. Qt still counts the
// window as shown meanwhile. True when it was done.
bool x11WithdrawWindow(QWidget& window);
bool x11RestoreWindow(QWidget& window);

// Makes the shown top-level window no target of drags: a drag over it
// looks for its target in the windows under it, as it does for the
// picture a drag carries. True when done.
bool x11PassDragsThrough(QWidget& window);

// The desktop (workspace) the window manager shows; none off X11 or
// without a window manager that tells.
std::optional<std::uint32_t> x11CurrentDesktop();

// Puts the top-level window on every desktop (workspace) of the window
// manager, or back on the one shown now; a window not yet mapped (or
// withdrawn) takes it when it is mapped. True when it was done.
bool x11SetOnEveryDesktop(QWidget& window, bool every);

// Makes the top-level window a toolbar window to the window manager (no
// minimise or maximise box, whatever its hints say), or a normal one again.
// A mapped window's window manager looks at it when the window's hints
// change next. True when it was done.
bool x11SetToolbarType(QWidget& window, bool toolbar);

} // namespace orvane::app
