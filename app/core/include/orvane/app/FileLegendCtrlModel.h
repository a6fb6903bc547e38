#pragma once

#include "orvane/app/LegendListCtrlModel.h"

namespace orvane::app {

class DMUI_CFileData;

// The file pane's list: one 18-pixel row per related file with its icon,
// name, date, size and relationship. Columns: 0 icon, 1 name, 2 date
// modified, 3 size, 4 relationship.
class FileLegendCtrlModel : public LegendListCtrlModel {
public:
    FileLegendCtrlModel();

    int addNoun(BaseNoun* noun) override;
    bool measureColumns(int dataIndex, std::vector<unsigned>& widths) override;
    void updateItemHeight(int dataIndex) override;
    int compareItems(int key, int dataIndexA, int dataIndexB) const override;
    int drawListItem(Rect& rect, int dataIndex, bool selected, bool full, RowPaint& paint) override;
    void doubleClick(Point p) override;

private:
    DMUI_CFileData* fileAt(int dataIndex) const;
};

} // namespace orvane::app
