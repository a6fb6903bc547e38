#pragma once

// The column header of a legend pane. Widths are kept as entries: a
// percentage of the free width (the header's width less the fixed columns),
// or minus a fixed width in pixels. Pixel widths are derived from the
// entries on every resize. A user's change (a divider dragged or fitted) is
// turned back into percentages once, after the change is applied, so the
// columns keep following the pane's width.

#include "orvane/app/Geometry.h"
#include "orvane/app/ListPane.h"

#include <functional>
#include <string>
#include <vector>

namespace orvane::app {

// What the header needs of its pane.
class HeaderOwner {
public:
    virtual ~HeaderOwner() = default;
    virtual SortState sortState() const = 0;
    // The column's widest measured content, 0 outside the columns.
    virtual unsigned contentWidth(int column) const = 0;
    // The user changed the columns: the new entries.
    virtual void notifyHeaderChange(const std::vector<int>& widths) = 0;
};

// Round to nearest of a * b / c, halves away from zero; -1 when c is 0.
int mulDiv(int a, int b, int c);

// The sort arrow: lines drawn in the light and the dark 3-D colour, each a
// polyline.
struct SortArrow {
    std::vector<Point> light;
    std::vector<Point> dark;
};

class PaneHeaderModel {
public:
    static constexpr int kHeight = 16;
    static constexpr int kMinPercent = 4;
    static constexpr int kArrowWidth = 7;
    static constexpr int kArrowHeight = 6;

    explicit PaneHeaderModel(HeaderOwner* owner = nullptr) : owner_(owner) {}

    void setOwner(HeaderOwner* owner) { owner_ = owner; }
    // Has columnsChanged run after the current event (the widget's queued
    // call). Without a poster the change waits for runPosted.
    void setPoster(std::function<void()> poster) { poster_ = std::move(poster); }
    void runPosted();

    // Appends a column; its pixel width comes with the next layout.
    int addColumn(std::u16string name, int entry);
    int columnCount() const { return static_cast<int>(widths_.size()); }
    const std::u16string& columnName(int i) const { return names_[i]; }
    const std::vector<int>& widths() const { return widths_; }
    bool isFixed(int i) const { return widths_[i] < 0; }

    // The header's width changed.
    void setWidth(int width);
    int width() const { return width_; }
    void layoutColumns(bool fromRight);
    // The twin pane's columns: take them and lay out.
    void setWidths(const std::vector<int>& entries);

    int itemWidth(int i) const { return items_[i]; }
    // Left and right of item i.
    int itemLeft(int i) const;
    int itemRight(int i) const { return itemLeft(i) + items_[i]; }
    // The x where column n ends (n lowered to the last column); 0 without
    // columns.
    int columnEdge(int n) const;

    // A divider drag ended: remember the widths, then the dragged width is
    // applied (setItemWidth) and the change is posted.
    void endTrack();
    void setItemWidth(int i, int pixels);
    // A divider double click: column i takes pixels, as if dragged there.
    void fitColumn(int i, int pixels);
    void snapshotWidths();
    // Turns the applied change into entries and tells the pane.
    void columnsChanged();

    // Where item i's title goes when the item is drawn in rect, and the
    // arrow beside it when the item is the sort column.
    Rect titleRect(int i, const Rect& item, SortArrow* arrow) const;

private:
    int clampPercent(int value, int i, int before) const;
    void post();

    HeaderOwner* owner_ = nullptr;
    std::function<void()> poster_;
    bool posted_ = false;
    std::vector<std::u16string> names_;
    std::vector<int> widths_;
    std::vector<int> trackedWidths_;
    std::vector<int> items_;
    int width_ = 0;
};

} // namespace orvane::app
