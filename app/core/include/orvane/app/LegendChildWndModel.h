#pragma once

// A legend pane: the column header over the list of one legend (messages,
// files or people), the pane's sort state and signal level, and the ways
// legend data reaches the list. The kinds supply their columns, registry
// key, pane index and list class.

#include "orvane/app/ColumnWidthStore.h"
#include "orvane/app/DMUI_CColumnInfo.h"
#include "orvane/app/Geometry.h"
#include "orvane/app/LegendFrame.h"
#include "orvane/app/LegendListCtrlModel.h"
#include "orvane/app/ListPane.h"
#include "orvane/app/PaneHeaderModel.h"
#include "orvane/app/PaneView.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvane::app {

// A column after the icon column: its title's string number, its built-in
// width entry and its default direction.
struct ColumnSpec {
    int titleId;
    int width;
    int direction;
};

// Where layoutChildren puts the children.
struct PaneLayout {
    Rect header;
    Rect statusLine;
    bool statusLineShown = false;
    Rect list;
};

// Commands a pane handles.
enum PaneCommand : int {
    kCommandSendMail = 167,
    kCommandMakeGroup = 32816,
    kCommandDelete = 32826,
    kCommandBreakRelationship = 32827,
};

class LegendChildWndModel : public ListPane, public HeaderOwner {
public:
    static constexpr int kHeaderHeight = PaneHeaderModel::kHeight;
    static constexpr int kLeftMargin = 3;

    explicit LegendChildWndModel(LegendFrame* frame) : frame_(frame) {}
    // Saves the column widths when the pane was created.
    ~LegendChildWndModel() override;
    LegendChildWndModel(const LegendChildWndModel&) = delete;
    LegendChildWndModel& operator=(const LegendChildWndModel&) = delete;

    // Makes the list and the header and loads the column widths from store
    // (none: the built-in widths, nothing saved). False when the list
    // cannot be made.
    bool create(std::optional<ColumnWidthStore> store);
    void setView(PaneView* view) { view_ = view; }

    virtual vestrel::BaseError* showLegendData(bool clearFirst);
    virtual vestrel::BaseError* showMoreLegendData();
    vestrel::BaseError* openSelectedNouns() override;
    virtual int copyPaneState(LegendChildWndModel& other);
    virtual vestrel::BaseError* sendMail() { return nullptr; }
    virtual std::unique_ptr<LegendListCtrlModel> createListControl() { return nullptr; }

    // For the main frame.
    vestrel::BaseError* displayLegendData();
    vestrel::BaseError* displayMoreLegendData();
    void clearPane();
    // False when the pane does not handle the command.
    virtual bool onCommand(int command);
    bool isCommandEnabled(int command) const;

    // The header's events.
    void sortClick(int column);
    void endTrack();
    void dividerDoubleClick(int column);

    PaneLayout layoutChildren(int cx, int cy, int scrollBarWidth, bool listScrollBarShown,
                              bool alert = false) const;

    // ListPane and HeaderOwner.
    SortState sortState() const override;
    int columnEdge(int n) const override;
    void noteContentWidths(const std::vector<unsigned>& widths) override;
    // The widths noted so far: the list reports its rows' widths when a
    // divider is double-clicked.
    unsigned contentWidth(int column) const override;
    void notifyHeaderChange(const std::vector<int>& widths) override;

    LegendListCtrlModel* list() const { return list_.get(); }
    PaneHeaderModel* header() const { return header_.get(); }
    LegendFrame* frame() const { return frame_; }
    const std::vector<DMUI_CColumnInfo>& columns() const { return columns_; }
    const std::u16string& columnsKey() const { return columnsKey_; }
    int paneIndex() const { return paneIndex_; }
    float level() const { return level_; }

    int sortKey = -1;
    int sortDirection = 1;
    int secondaryKey = -1;
    int secondaryDirection = 1;

protected:
    void addColumn(std::u16string name, int width, int defaultDirection);
    // The icon column, then the given ones with their titles from the
    // string table.
    void addColumns(int iconDirection, std::span<const ColumnSpec> columns);
    void setKind(int paneIndex, std::u16string columnsKey, int defaultSortKey);

private:
    // The connection check of the legend operations.
    vestrel::BaseError* checkConnection() const;
    const LegendNounList* legendList(const LegendData* data) const;
    // Adds the part's rows to the list: those the frame made ready, else
    // rows made from the part's nouns.
    void addPartItems(const LegendNounList& nouns);
    void reportLevel(int index, int percent);
    void resetContentWidths();

    LegendFrame* frame_;
    PaneView* view_ = nullptr;
    std::unique_ptr<LegendListCtrlModel> list_;
    std::unique_ptr<PaneHeaderModel> header_;
    std::optional<ColumnWidthStore> store_;
    std::vector<DMUI_CColumnInfo> columns_;
    std::u16string columnsKey_;
    int paneIndex_ = 0;
    float level_ = 0.0f;
};

} // namespace orvane::app
