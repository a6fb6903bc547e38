#include "orvane/app/MainToolBarLayout.h"

#include "orvane/app/FrameCommands.h"
#include "orvane/app/LevelStripes.h"

namespace orvane::app {

namespace {

struct ButtonSpec {
    int command;
    bool checkBox;
};

const ButtonSpec kBasicSet[] = {{kCmdShowMessages, false},
                                {kCmdShowFiles, false},
                                {kCmdShowPeople, false},
                                {0, false},
                                {kCmdWatchApplications, false}};
const ButtonSpec kAdvancedSet[] = {
    {kCmdLockWindow, true}, {0, false}, {kCmdWatchApplications, false}};

} // namespace

int ToolBarSet::height() const {
    return imageHeight + kToolBarButtonPadding + kToolBarBorder;
}

const ToolBarButton* ToolBarSet::find(int command) const {
    for (const ToolBarButton& b : buttons) {
        if (b.command == command) {
            return &b;
        }
    }
    return nullptr;
}

ToolBarSet toolBarButtons(bool advancedUI) {
    ToolBarSet set;
    set.advanced = advancedUI;
    set.imageWidth = advancedUI ? 30 : 45;
    set.imageHeight = advancedUI ? 30 : 34;
    int buttonWidth = set.imageWidth + kToolBarButtonPadding;
    int buttonHeight = set.imageHeight + kToolBarButtonPadding;
    int x = 0;
    auto place = [&](const ButtonSpec& spec) {
        int width = buttonWidth;
        if (spec.command == 0) {
            width = kToolBarSeparator;
        } else if (!advancedUI && spec.command == kCmdWatchApplications) {
            width = kToolBarWatchWidth;
        }
        set.buttons.push_back(
            ToolBarButton{spec.command, Rect{x, 0, x + width, buttonHeight}, spec.checkBox});
        x += width;
    };
    if (advancedUI) {
        for (const ButtonSpec& spec : kAdvancedSet) {
            place(spec);
        }
    } else {
        for (const ButtonSpec& spec : kBasicSet) {
            place(spec);
        }
    }
    return set;
}

Rect toolBarComboRect(const ToolBarSet& set, int toolbarWidth) {
    int left = (set.buttons.empty() ? 0 : set.buttons.back().rect.right) + kToolBarComboGap;
    return Rect{left, kToolBarComboTop, toolbarWidth - 1, kToolBarComboTop + kToolBarComboHeight};
}

LegendButtonPaint legendButtonPaint(const Rect& button, int legend, bool pressed, int level) {
    int m = (button.height() - kToolBarPicture) / 2;
    int p = pressed ? 1 : 0;
    LegendButtonPaint paint;
    paint.picture = Point{button.right - m - kToolBarPicture + p, button.top + m + p};
    paint.sourceX = kToolBarPicture * legend;
    paint.stripeLeft = button.left + m + p;
    paint.stripeRight = button.right - 2 * m - 31 + p;
    int bottom = button.bottom - m - 3 + p;
    int top = button.top + m + 3 + p;
    paint.stripeRows = levelStripeRows(top, bottom, level);
    return paint;
}

Point toggleButtonPicture(const Rect& button) {
    return Point{button.left + (button.width() - kToolBarPicture) / 2,
                 button.top + (button.height() - kToolBarPicture) / 2};
}

int toggleButtonSource(int command, bool checked) {
    if (command == kCmdLockWindow) {
        return kPictureLock * kToolBarPicture;
    }
    return (checked ? kPictureWatchPressed : kPictureWatch) * kToolBarPicture;
}

ToolBarImage toggleButtonImage(bool enabled, bool hot) {
    if (!enabled) {
        return ToolBarImage::Disabled;
    }
    return hot ? ToolBarImage::Hot : ToolBarImage::Normal;
}

} // namespace orvane::app
