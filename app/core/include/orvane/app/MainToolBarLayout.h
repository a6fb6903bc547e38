#pragma once

// Where the main toolbar's buttons, pictures, level stripes and combo box
// go. Two button sets: the basic one with the three legend buttons, and the
// advanced (auto-hide) one with the lock button.

#include "orvane/app/Geometry.h"

#include <vector>

namespace orvane::app {

inline constexpr int kToolBarPicture = 32;      // pictures are 32 x 32
inline constexpr int kToolBarButtonPadding = 7; // a button is its image size plus this
inline constexpr int kToolBarSeparator = 24;
inline constexpr int kToolBarWatchWidth = 36; // the watch button in the basic set
inline constexpr int kToolBarBorder = 2;      // the line below the buttons
inline constexpr int kToolBarComboGap = 6;
inline constexpr int kToolBarComboTop = 8;
inline constexpr int kToolBarComboHeight = 200; // with its drop-down list

// Pictures in the toolbar's images, 32 pixels apart.
enum ToolBarPicture : int {
    kPictureMessages = 0,
    kPictureFiles = 1,
    kPicturePeople = 2,
    kPictureWatch = 3,
    kPictureWatchPressed = 4,
    kPictureLock = 5,
};

enum class ToolBarImage { Normal, Hot, Disabled };

struct ToolBarButton {
    int command = 0; // 0: a separator
    Rect rect;
    bool checkBox = false;
};

struct ToolBarSet {
    bool advanced = false;
    int imageWidth = 0;
    int imageHeight = 0;
    std::vector<ToolBarButton> buttons;
    // The buttons' height and the line below them.
    int height() const;
    // The button of the command; none when the set has no such button.
    const ToolBarButton* find(int command) const;
};

// The button set of the setting, laid out from the left.
ToolBarSet toolBarButtons(bool advancedUI);
// The combo box right of the last button, up to one pixel before the end.
Rect toolBarComboRect(const ToolBarSet& set, int toolbarWidth);

// What a legend button draws: its picture and, left of it, the level bar as
// rows each drawn together with the row above it, x from stripeLeft up to
// (not including) stripeRight.
struct LegendButtonPaint {
    Point picture;
    int sourceX = 0;
    int stripeLeft = 0;
    int stripeRight = 0;
    std::vector<int> stripeRows;
};
LegendButtonPaint legendButtonPaint(const Rect& button, int legend, bool pressed, int level);

// A toggle button's picture, centred.
Point toggleButtonPicture(const Rect& button);
int toggleButtonSource(int command, bool checked);
ToolBarImage toggleButtonImage(bool enabled, bool hot);

} // namespace orvane::app
