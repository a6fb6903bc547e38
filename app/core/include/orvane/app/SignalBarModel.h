#pragma once

// The signal bar: a small shaped window beside the auto-hiding main frame
// with one picture area per legend (messages, files, people), each with a
// striped level bar, and a marker at the legend shown. Resting the mouse on
// it slides the frame out; clicking an area shows that legend. This is its
// geometry, drawing data and mouse rules; the window draws and times them.

#include "orvane/app/DMUI_CHotArea.h"
#include "orvane/app/DesktopShell.h"
#include "orvane/app/Geometry.h"

#include <array>
#include <vector>

namespace orvane::app {

// The desktop colours the bar's edges are drawn in.
enum class SystemColour {
    ButtonFace,
    ButtonHighlight,
    ButtonShadow,
    DarkShadow,
    Window,
    Highlight
};

// One pen stroke of the bar's background: a line from the first point to
// the second, or a curve of cubic Bezier segments (3k + 1 points).
struct SignalBarStroke {
    SystemColour colour;
    bool curve;
    std::vector<Point> points;
};

// Starts and stops the bar's two timers and repaints it.
class SignalBarTimers {
public:
    virtual ~SignalBarTimers() = default;
    virtual void startTimer(int id, int milliseconds) = 0;
    virtual void killTimer(int id) = 0;
    virtual void invalidate() = 0;
};

// How far the bar stands from the frame's corner: it overlaps the frame by
// x and starts y below the frame's top.
struct SignalBarOffsets {
    int x = 0;
    int y = 0;
    bool isComputed() const { return x != 0 && y != 0; }
};

class SignalBarModel {
public:
    static constexpr int kWidth = 41;
    static constexpr int kHeight = 109;
    static constexpr int kMarkerWidth = 8;
    static constexpr int kMarkerHeight = 13;
    static constexpr int kPictureSize = 27;
    static constexpr int kRevealTimer = 1024; // slides the frame out, once
    static constexpr int kHoverTimer = 1023;  // ends a highlight
    static constexpr int kHoverDelay = 200;

    explicit SignalBarModel(SignalBarTimers& timers, int side = 2);

    // The frame's edge: 0 (left) puts the bar on the frame's right side,
    // anything else on its left side.
    void setSide(int edge);
    int side() const { return side_; }
    const std::vector<DMUI_CHotArea>& areas() const { return areas_; }

    // The window's outline as one closed curve.
    static std::vector<Point> outline(int side);
    static std::vector<SignalBarStroke> backgroundStrokes(int side);
    // The marker polygon, relative to its anchor.
    static std::vector<Point> marker(int side);
    // The rows of the level bar: 1-pixel lines with 1-pixel gaps from the
    // bottom row up, each from levelRect.left up to (not including) its right.
    static std::vector<int> levelRows(const Rect& levelRect, int level);

    // True when the level changed (each part of a legend reports it again).
    bool setLevel(int index, int level);
    int level(int index) const { return levels_.at(index); }
    void setSelectedLegend(int index);
    int selectedIndex() const { return selectedIndex_; }
    int hoverIndex() const { return hoverIndex_; }
    bool revealPending() const { return revealPending_; }
    // Where the marker is drawn: the anchor of the selected area.
    Point markerPosition() const;

    // The area under the point, -1 for none; outside the areas the bar is
    // dragged.
    int areaAt(Point p) const;
    // A click: the command of the area under the point (it becomes the
    // selected one), 0 when there is none.
    int click(Point p);
    void trackHover(Point p);
    bool clearHighlights();
    // A timer ran out with the cursor at p; true when the frame is to slide
    // out.
    bool onTimer(int id, Point p);

private:
    void buildAreas();

    SignalBarTimers& timers_;
    int side_;
    std::vector<DMUI_CHotArea> areas_;
    std::array<int, 3> levels_{};
    int selectedIndex_ = 0;
    int hoverIndex_ = 0;
    bool revealPending_ = false;
};

// The bar's offsets from the frame: an edge and a sizing frame across, and
// down the frame's caption, menu, toolbar and the pane's header.
SignalBarOffsets signalBarOffsets(const ShellMetrics& metrics, int toolbarHeight, int headerHeight,
                                  bool hasMenu);
// Where the bar stands beside the frame window at the frame's edge.
Point signalBarPosition(const Rect& frame, int edge, SignalBarOffsets offsets);
// Where the frame goes so that the bar keeps its place beside it.
Point frameBesideSignalBar(const Rect& bar, const Rect& frame, int edge, SignalBarOffsets offsets);

} // namespace orvane::app
