#pragma once

// The model of a legend pane's list: the items (one per shown noun, in the
// order they were added), the rows that show them sorted by the pane's sort
// state, the selection, scrolling by rows, row heights, type-ahead, and the
// press-click-drag rules. The kinds supply the item class, the comparison
// under a column, the row drawing and the row height. A widget shows it
// (ListView) and measures text for it (TextMeasurer).

#include "orvane/app/DMUI_CLegendListData.h"
#include "orvane/app/Geometry.h"
#include "orvane/app/LegendItems.h"
#include "orvane/app/ListPane.h"
#include "orvane/app/ListView.h"
#include "orvane/app/RowPaint.h"
#include "orvane/app/TextFitter.h"
#include "orvane/model/BaseNoun.h"

#include <memory>
#include <optional>
#include <vector>

namespace orvane::app {

class LegendFrame;

// How a button press changes the selection: alone, toggled (Ctrl) or
// extended from the anchor (Shift).
enum class ClickMode { plain, toggle, extend };

// The picture dragged with the selection: the rows' first lines.
struct DragImage {
    Rect bounds;
    Point hotSpot;
    int widest = 0;
    RowPaint paint;
};

class LegendListCtrlModel {
public:
    // The largest height of a row.
    static constexpr int kMaxRowHeight = 255;
    // How far the pointer must go sideways before a press becomes a drag.
    static constexpr int kDragThreshold = 10;

    LegendListCtrlModel() = default;
    LegendListCtrlModel(const LegendListCtrlModel&) = delete;
    LegendListCtrlModel& operator=(const LegendListCtrlModel&) = delete;
    virtual ~LegendListCtrlModel() = default;

    void setPane(ListPane* pane) { pane_ = pane; }
    ListPane* pane() const { return pane_; }
    void setFrame(LegendFrame* frame) { frame_ = frame; }
    LegendFrame* frame() const { return frame_; }
    void setView(ListView* view) { view_ = view; }
    ListView* view() const { return view_; }
    // Measures in the list's font; must be set before drawing or measuring.
    void setMeasurer(const TextMeasurer* measurer);

    // Runs once; later calls do nothing.
    virtual void initializeList();
    // Rebuilds every row by sorting; keepSelection selects the same items
    // again.
    virtual void refill(bool keepSelection);
    // The new item's index, or -1 for a noun of another kind.
    virtual int addNoun(BaseNoun* noun);
    // Takes items made elsewhere as addNoun makes them, in their order,
    // leaving out those of another kind; adds no rows.
    void addItems(LegendItemList items);
    // Whether the item is of the list's kind.
    virtual bool isOwnKind(const DMUI_CLegendListData& item) const;
    virtual int clearList();
    // Appends one width per pane column; false when the list has none.
    virtual bool measureColumns(int dataIndex, std::vector<unsigned>& widths);
    virtual void removeSelected();
    virtual void updateItemHeight(int dataIndex);
    // Adds a row for the item at its sorted place (after equal rows); an
    // index that names no item adds nothing.
    virtual int appendItem(int dataIndex);
    // The same for every item from first on, sorted among themselves once
    // and merged into the rows in one pass. The rows the user looks at
    // stay where they are on screen: the row under the pointer, else the
    // selected row when it is in view, else the top row once the list is
    // scrolled. The view shows the new rows before the next click; it is
    // repainted only when the rows in view changed.
    void appendItems(int first);
    // Reports the column widths of every item not measured yet to the
    // pane, each item once. Measuring shapes every cell's text, so it waits
    // until the pane needs the widths, not while a big legend streams in.
    void reportPendingWidths();
    // Copies other's items and selection into this (empty) list.
    virtual int copyFrom(const LegendListCtrlModel& other);
    virtual int compareItems(int key, int dataIndexA, int dataIndexB) const;
    // Lays out the row into paint; returns the width the first column
    // takes (for the drag image).
    virtual int drawListItem(Rect& rect, int dataIndex, bool selected, bool full, RowPaint& paint);
    // Button released at p (after the selection was handled).
    virtual void buttonUp(Point p);
    // Double click at p.
    virtual void doubleClick(Point p);

    // Items and rows.
    int itemCount() const { return static_cast<int>(items_.size()); }
    int rowCount() const { return static_cast<int>(rows_.size()); }
    DMUI_CLegendListData* itemAt(int dataIndex) const;
    DMUI_CLegendListData* itemOfRow(int row) const;
    // -1 outside the rows.
    int dataIndexOfRow(int row) const;
    // The row of the item, or -1.
    int findRow(int dataIndex) const;
    // The sort order of two items under the pane's sort state.
    int compareRows(int dataIndexA, int dataIndexB) const;

    // Selection.
    bool isRowSelected(int row) const;
    int selectedCount() const;
    void setRowSelected(int row, bool selected);
    void deselectAll();
    void selectAll();
    // Appends each selected row's noun, in row order, with a reference for
    // the caller.
    void getSelectedNouns(NounVector& nouns) const;

    // Geometry and scrolling.
    int computeItemHeight(bool expanded, int textHeight) const;
    int rowHeight(int row) const;
    int topRow() const { return topRow_; }
    void setTopRow(int row);
    // The largest top row that still fills the client area.
    int lastTopRow() const;
    // The list has exactly one row and it is taller than the client area.
    bool singleRowOverflows() const;
    // The row's rectangle in client coordinates (rows above the top row lie
    // above the client area).
    Rect rowRect(int row) const;
    // The row under p; outside when p lies below the last row. -1 without rows.
    int rowAt(Point p, bool& outside) const;
    // Every row must be measured again (the list changed its size).
    void sizeChanged();
    // Measures the row when needed and lays it out for the screen.
    RowPaint paintRow(int row);
    DragImage createDragImage(Point cursor);

    // Input.
    void typeAhead(char16_t c);
    // Only every second wheel message of all lists scrolls.
    void wheel(int delta);
    // Arrow, Home and End keys: the caret row moves and is selected alone.
    void stepSelection(int step);
    void selectRowAlone(int row);
    // A press at p; true when a drag may follow (p on a selected row).
    bool press(Point p, ClickMode mode);
    // The pointer moved while pressed; true once: the drag starts now.
    bool dragMove(Point p);
    // The drag ended, or the button was released without one.
    void release(Point p, ClickMode mode);

    int lineHeight = 14;
    int linesPerItem = 4;
    int iconWidth = 0;
    int iconHeight = 0;
    int toggleWidth = 16;

protected:
    // Appends a new item made for the noun when the predicate accepts it.
    template <class Item> int addItemOf(BaseNoun* noun, bool accepted) {
        if (noun == nullptr || !accepted) {
            return -1;
        }
        items_.push_back(std::make_unique<Item>(noun));
        items_.back()->packNoun();
        return itemCount() - 1;
    }
    const TextFitter& fitter() const { return *fitter_; }
    int edge(int column) const { return pane_ != nullptr ? pane_->columnEdge(column) : 0; }
    Rect clientRect() const { return view_ != nullptr ? view_->clientRect() : Rect{}; }
    void hidePreview() const;
    // The default button-down handling of a list of several selections.
    void clickRow(int row, ClickMode mode);
    // The item whose first-line icon and name lie under p: the zone a
    // double click opens; null elsewhere.
    DMUI_CLegendListData* openZoneItem(Point p) const;
    // Fills rect, draws the icon when there is room (moving rect's left
    // edge past it) and the first column's text up to column edge 1,
    // highlighted when selected; returns the text's width plus 2.
    int drawFirstColumn(Rect& rect, DMUI_CLegendListData& item, std::u16string text, bool selected,
                        bool roomForIcon, IconList list, int image, RowPaint& paint) const;
    // One line of text fitted between left and right.
    void drawCell(std::u16string text, int left, int right, int top, RowPaint& paint) const;
    int textWidth(std::u16string_view text) const { return fitter().measurer().textWidth(text); }
    // The height of a row of one line: its text is one line high.
    void measureOneLine(int dataIndex);
    // Reports the error of an open as the list's own error with the cause.
    static void reportOpenError(vestrel::BaseError* error, int textId);

    std::vector<std::unique_ptr<DMUI_CLegendListData>> items_;

private:
    // A row whose place on screen must not change as rows come in (row -1
    // for none), and the height in the client area that must stay in it.
    struct Steady {
        int row = -1;
        int y = 0;
    };
    void mergeRows(std::vector<int> added);
    Steady steadyRow() const;
    // The items of the rows in view, top down.
    std::vector<int> itemsInView() const;
    // The top row that keeps row at height y, or as near as whole rows go.
    int topRowKeeping(int row, int y) const;
    void reportColumnWidths(int dataIndex);
    // Gives the rows' and items' storage back once a large list is gone.
    void releaseStorage();

    bool initialized_ = false;
    ListPane* pane_ = nullptr;
    LegendFrame* frame_ = nullptr;
    ListView* view_ = nullptr;
    std::optional<TextFitter> fitter_;
    std::vector<int> rows_;
    std::vector<bool> selected_;
    // Items from 0 up to this one have reported their column widths.
    int measuredItems_ = 0;
    int topRow_ = 0;
    int anchorRow_ = -1;
    int caretRow_ = -1;

    struct Press {
        Point point;
        bool clickDone = false;
        bool moved = false;
    };
    std::optional<Press> press_;

    static inline int wheelCount_ = 0;
};

} // namespace orvane::app
