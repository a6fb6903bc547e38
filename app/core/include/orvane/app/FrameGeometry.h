#pragma once

// Where the main frame and its floating status window go: the first-start
// record, the stored "WindowState", the size limits, the panes' place in
// the client area, a display change and a frame lost off the screen.

#include "orvane/app/AppBarState.h"
#include "orvane/app/DMUI_CSettings.h"
#include "orvane/app/Geometry.h"

#include <cstdint>
#include <optional>
#include <span>

namespace orvane::app {

// What the window frame adds to a client rectangle on each side.
struct FrameMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

inline constexpr int kMinClientWidth = 360;
inline constexpr int kMinClientHeight = 220;

// The record of a first start: docked at the right edge, hiding there and
// topmost; floating over the right half of the screen, from a quarter to
// three quarters of its height.
AppBarState defaultWindowState(ScreenSize screen);
Rect clientToWindow(const Rect& client, const FrameMargins& margins);

// Where the frame starts: the record the application bar is given, and
// where the frame is placed before (none: left where it is).
struct StartPlacement {
    AppBarState state;
    std::optional<Rect> moveTo;
};
// stored: the "WindowState" bytes, none when the value could not be read;
// any size but 36 counts as missing. With "AdvancedUI" off the bar only
// floats, so a stored or default docked edge becomes floating and the
// frame never starts hidden at an edge. A stored rectangle whose title bar
// is not on a screen (screens: the desktop's, none: the primary screen) is
// moved onto the nearest screen, as titleBarOnScreen does.
StartPlacement startPlacement(std::optional<std::span<const std::uint8_t>> stored,
                              ScreenSize screen, const FrameMargins& margins, bool advancedUI,
                              std::span<const Rect> screens = {});

// The decoration taken while the window manager's is not known yet.
inline constexpr FrameMargins kAssumedFrameMargins{8, 24, 8, 8};
// A window whose title bar (the top margins.top pixels of the window
// rectangle, less the side borders) does not lie wholly on one screen,
// moved wholly onto the screen it overlaps most (else the one nearest to
// it), as far as it fits; none when the title bar is on a screen, or there
// is no screen. Margins of all zero are not known yet.
std::optional<Rect> titleBarOnScreen(const Rect& window, const FrameMargins& margins,
                                     std::span<const Rect> screens);

// The status window's place at first start, so the frame does not cover its
// buttons: its own place (statusWindow, both window rectangles) when the
// frame leaves it free, else just above the frame at the same x, else left
// of the frame at its top; the top-left corner to move it to.
inline constexpr int kStatusWindowGap = 8;
Point statusWindowClearOf(const Rect& frameWindow, const Rect& statusWindow);

struct MinMaxSizes {
    int minTrackWidth = 0;
    int minTrackHeight = 0;
    int maxWidth = 0;
    int maxHeight = 0;
    Point maxPosition;
};
// At least 360 x 220 client pixels; maximised, the right two thirds of the
// screen.
MinMaxSizes frameMinMaxSizes(ScreenSize screen, const FrameMargins& margins);

// The single legend panes fill the client area between toolbar and status bar.
Rect singlePaneRect(int clientWidth, int clientHeight, int toolbarHeight, int statusHeight);
// The height of each of the three rows while all three legends are shown.
int viewAllRowHeight(int clientHeight, int toolbarHeight, int statusHeight);

// Where the status window goes after a display change: nowhere while its
// top-left corner stays within the screen less 20 pixels left and right
// and 50 above and below; otherwise near the right edge, an eighth down.
std::optional<Point> statusWindowAfterDisplayChange(ScreenSize screen, Point topLeft);

// A rectangle of the given size in the middle of the area.
Rect centredIn(const Rect& area, int width, int height);

// The centred frame when neither its top-left nor its bottom-right corner
// lies on the desktop; none when it is (partly) visible.
std::optional<Rect> centreIfOffScreen(const Rect& desktop, const Rect& frame);

} // namespace orvane::app
