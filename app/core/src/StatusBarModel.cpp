#include "orvane/app/StatusBarModel.h"

#include "orvane/app/FrameCommands.h"

#include <algorithm>
#include <utility>

namespace orvane::app {

const std::array<StatusBarModel::Button, StatusBarModel::kButtonCount>& StatusBarModel::buttons() {
    static const std::array<Button, kButtonCount> kButtons = {{
        {kCmdShowMessages, {14, 2, 46, 34}, {3, 9, 11, 36}},
        {kCmdShowFiles, {14, 39, 46, 72}, {3, 45, 11, 73}},
        {kCmdShowPeople, {14, 76, 46, 108}, {3, 82, 11, 110}},
    }};
    return kButtons;
}

bool StatusBarModel::setLevel(int index, int level) {
    const int clamped = std::clamp(level, 0, 100);
    return std::exchange(levels_.at(index), clamped) != clamped;
}

int StatusBarModel::buttonAt(Point point) {
    for (int i = 0; i < kButtonCount; ++i) {
        if (buttons()[i].button.contains(point)) {
            return i;
        }
    }
    return -1;
}

int StatusBarModel::commandAt(Point point) {
    const int index = buttonAt(point);
    return index < 0 ? 0 : buttons()[index].command;
}

StatusBarModel::HoverChange StatusBarModel::mouseMoved(Point point) {
    const int index = buttonAt(point);
    if (index < 0) {
        return mouseLeft();
    }
    if (index == hot_) {
        return {};
    }
    hot_ = index;
    return {true, true, false};
}

StatusBarModel::HoverChange StatusBarModel::mouseLeft() {
    if (hot_ < 0) {
        return {};
    }
    hot_ = -1;
    return {true, false, false};
}

StatusBarModel::HoverChange StatusBarModel::hoverTimer(Point pointer) {
    if (hot_ < 0) {
        return {false, false, true};
    }
    if (buttons()[hot_].button.contains(pointer)) {
        return {};
    }
    hot_ = -1;
    return {true, false, true};
}

int StatusBarModel::alphaForPercent(int percent) {
    return percent * 255 / 100;
}

} // namespace orvane::app
