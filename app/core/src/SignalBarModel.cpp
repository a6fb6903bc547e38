#include "orvane/app/SignalBarModel.h"

#include "orvane/app/AppBarState.h"
#include "orvane/app/FrameCommands.h"

#include <algorithm>

namespace orvane::app {

namespace {

struct AreaSpec {
    Rect bounds;
    Rect levelRect;
    Point anchor;
};

const int kCommands[3] = {kCmdShowMessages, kCmdShowFiles, kCmdShowPeople};

const AreaSpec kLeftEdgeAreas[3] = {
    {{6, 10, 33, 38}, {33, 19, 37, 32}, {0, 18}},
    {{6, 39, 33, 67}, {33, 50, 37, 63}, {0, 48}},
    {{6, 68, 33, 96}, {33, 79, 37, 92}, {0, 80}},
};
const AreaSpec kOtherAreas[3] = {
    {{8, 10, 35, 38}, {4, 20, 8, 33}, {34, 18}},
    {{8, 39, 35, 67}, {4, 50, 8, 63}, {34, 48}},
    {{8, 68, 35, 96}, {4, 78, 8, 91}, {34, 80}},
};

const Rect kWindow{0, 0, SignalBarModel::kWidth, SignalBarModel::kHeight};

} // namespace

SignalBarModel::SignalBarModel(SignalBarTimers& timers, int side) : timers_(timers), side_(side) {
    buildAreas();
}

void SignalBarModel::setSide(int edge) {
    side_ = edge;
    buildAreas();
}

void SignalBarModel::buildAreas() {
    const AreaSpec* specs = side_ == kEdgeLeft ? kLeftEdgeAreas : kOtherAreas;
    areas_.clear();
    for (int i = 0; i < 3; ++i) {
        areas_.emplace_back(specs[i].bounds, specs[i].levelRect, specs[i].anchor, kCommands[i]);
    }
}

std::vector<Point> SignalBarModel::outline(int side) {
    if (side == kEdgeLeft) {
        return {{0, 0},    {5, 0},    {7, 0},    {11, 0},   {17, 2},   {22, 4},   {26, 5},
                {31, 7},   {34, 8},   {36, 9},   {39, 11},  {43, 16},  {41, 20},  {41, 35},
                {41, 70},  {42, 90},  {40, 97},  {37, 98},  {36, 99},  {34, 100}, {32, 101},
                {29, 102}, {26, 103}, {23, 104}, {20, 105}, {17, 106}, {13, 107}, {8, 109},
                {6, 109},  {4, 109},  {0, 109},  {0, 70},   {0, 35},   {0, 0}};
    }
    return {{41, 0},   {41, 35},  {41, 70},  {41, 109}, {36, 109}, {34, 109}, {33, 109}, {26, 107},
            {20, 105}, {18, 104}, {15, 103}, {12, 102}, {9, 101},  {7, 100},  {-2, 98},  {0, 92},
            {0, 70},   {0, 35},   {0, 20},   {-2, 13},  {2, 9},    {5, 9},    {6, 8},    {11, 6},
            {15, 5},   {17, 4},   {24, 2},   {30, 0},   {34, 0},   {36, 0},   {41, 0}};
}

std::vector<SignalBarStroke> SignalBarModel::backgroundStrokes(int side) {
    using C = SystemColour;
    if (side == kEdgeLeft) {
        return {
            {C::ButtonHighlight, false, {{0, 0}, {0, 110}}},
            {C::ButtonHighlight, false, {{1, 0}, {1, 110}}},
            {C::ButtonHighlight, false, {{3, 0}, {3, 110}}},
            {C::ButtonHighlight,
             true,
             {{8, 1},
              {13, 2},
              {15, 3},
              {18, 4},
              {21, 5},
              {25, 6},
              {27, 7},
              {32, 8},
              {33, 10},
              {35, 10},
              {36, 10},
              {38, 12},
              {39, 14}}},
            {C::DarkShadow,
             true,
             {{40, 13},
              {40, 35},
              {40, 70},
              {40, 93},
              {40, 97},
              {34, 100},
              {30, 101},
              {26, 102},
              {24, 103},
              {21, 104},
              {18, 105},
              {14, 106},
              {13, 107},
              {12, 107},
              {9, 108},
              {7, 108}}},
            {C::DarkShadow, false, {{7, 0}, {7, 1}}},
            {C::ButtonShadow, true, {{6, 108},  {7, 108},  {7, 108},  {8, 107},  {10, 107},
                                     {12, 106}, {15, 105}, {18, 104}, {21, 103}, {24, 102},
                                     {27, 101}, {30, 100}, {33, 99},  {36, 97},  {38, 96},
                                     {38, 96},  {38, 95},  {38, 95},  {39, 94},  {39, 70},
                                     {39, 35},  {39, 13}}},
            {C::ButtonShadow, false, {{6, 0}, {6, 1}}},
        };
    }
    return {
        {C::ButtonHighlight,
         true,
         {{34, 0},
          {34, 0},
          {32, 1},
          {31, 1},
          {29, 2},
          {25, 3},
          {22, 4},
          {19, 5},
          {16, 6},
          {13, 7},
          {7, 9},
          {3, 10},
          {1, 14},
          {1, 15},
          {1, 50},
          {1, 95}}},
        {C::ButtonHighlight, false, {{34, 108}, {34, 109}}},
        {C::ButtonHighlight, false, {{40, 0}, {40, 109}}},
        {C::ButtonShadow,
         true,
         {{33, 108},
          {33, 108},
          {32, 107},
          {28, 106},
          {23, 104},
          {19, 103},
          {16, 102},
          {13, 101},
          {9, 100},
          {8, 99},
          {3, 98},
          {1, 95},
          {2, 94}}},
        {C::ButtonShadow, false, {{37, 0}, {37, 109}}},
        {C::DarkShadow,
         true,
         {{32, 108},
          {30, 108},
          {29, 107},
          {28, 107},
          {23, 105},
          {19, 104},
          {16, 103},
          {13, 102},
          {9, 101},
          {8, 100},
          {3, 99},
          {1, 96},
          {0, 94}}},
        {C::DarkShadow, false, {{38, 0}, {38, 109}}},
        {C::Window, false, {{39, 0}, {39, 109}}},
    };
}

std::vector<Point> SignalBarModel::marker(int side) {
    if (side == kEdgeLeft) {
        return {{0, 0}, {0, 12}, {1, 12}, {7, 6}, {1, 0}, {0, 0}};
    }
    return {{7, 0}, {7, 12}, {6, 12}, {0, 6}, {6, 0}, {7, 0}};
}

std::vector<int> SignalBarModel::levelRows(const Rect& levelRect, int level) {
    level = std::clamp(level, 0, 100);
    const int b = levelRect.bottom;
    // b - (b - t) * level / 100, truncated toward zero as a whole.
    const int stop = (b * 100 - (b - levelRect.top) * level) / 100;
    std::vector<int> rows;
    for (int y = b; y > stop; y -= 2) {
        rows.push_back(y);
    }
    return rows;
}

bool SignalBarModel::setLevel(int index, int level) {
    if (index < 0 || index >= static_cast<int>(levels_.size()) || levels_[index] == level) {
        return false;
    }
    levels_[index] = level;
    return true;
}

void SignalBarModel::setSelectedLegend(int index) {
    if (index >= 0 && index < static_cast<int>(areas_.size())) {
        selectedIndex_ = index;
    }
}

Point SignalBarModel::markerPosition() const {
    return areas_.at(selectedIndex_).anchor;
}

int SignalBarModel::areaAt(Point p) const {
    for (std::size_t i = 0; i < areas_.size(); ++i) {
        if (areas_[i].contains(p)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int SignalBarModel::click(Point p) {
    int index = areaAt(p);
    if (index < 0 || areas_[index].commandId == 0) {
        return 0;
    }
    selectedIndex_ = index;
    timers_.invalidate();
    return areas_[index].commandId;
}

void SignalBarModel::trackHover(Point p) {
    if (!revealPending_ && kWindow.contains(p)) {
        timers_.startTimer(kRevealTimer, kHoverDelay);
        revealPending_ = true;
    }
    int index = areaAt(p);
    if (index < 0) {
        if (clearHighlights()) {
            timers_.invalidate();
        }
        return;
    }
    if (areas_[index].highlighted) {
        return;
    }
    clearHighlights();
    areas_[index].highlighted = true;
    hoverIndex_ = index;
    timers_.startTimer(kHoverTimer, kHoverDelay);
    timers_.invalidate();
}

bool SignalBarModel::clearHighlights() {
    bool any = false;
    for (DMUI_CHotArea& area : areas_) {
        any = any || area.highlighted;
        area.highlighted = false;
    }
    return any;
}

bool SignalBarModel::onTimer(int id, Point p) {
    if (id == kRevealTimer) {
        timers_.killTimer(kRevealTimer);
        revealPending_ = false;
        return kWindow.contains(p);
    }
    if (id == kHoverTimer) {
        DMUI_CHotArea& area = areas_.at(hoverIndex_);
        if (!area.contains(p) && area.highlighted) {
            area.highlighted = false;
            hoverIndex_ = 0;
            timers_.invalidate();
            timers_.killTimer(kHoverTimer);
        }
    }
    return false;
}

SignalBarOffsets signalBarOffsets(const ShellMetrics& metrics, int toolbarHeight, int headerHeight,
                                  bool hasMenu) {
    SignalBarOffsets offsets;
    offsets.x = metrics.edgeWidth + metrics.frameHeight + 2;
    offsets.y = toolbarHeight + headerHeight + metrics.frameHeight + metrics.captionHeight + 6 +
                (hasMenu ? metrics.menuHeight : 0);
    return offsets;
}

Point signalBarPosition(const Rect& frame, int edge, SignalBarOffsets offsets) {
    int x = edge == kEdgeLeft ? frame.right - offsets.x
                              : frame.left + offsets.x - SignalBarModel::kWidth;
    return Point{x, frame.top + offsets.y};
}

Point frameBesideSignalBar(const Rect& bar, const Rect& frame, int edge, SignalBarOffsets offsets) {
    int x = edge == kEdgeLeft ? bar.left + offsets.x - frame.width()
                              : bar.left + SignalBarModel::kWidth - offsets.x;
    return Point{x, bar.top - offsets.y};
}

} // namespace orvane::app
