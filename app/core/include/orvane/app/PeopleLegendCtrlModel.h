#pragma once

#include "orvane/app/LegendListCtrlModel.h"

namespace orvane::app {

class DMUI_CPeopleData;

// The people pane's list: one 18-pixel row per related person or group with
// the person picture, the name and the e-mail address. Columns: 0 icon,
// 1 name, 2 e-mail address.
class PeopleLegendCtrlModel : public LegendListCtrlModel {
public:
    PeopleLegendCtrlModel();

    void initializeList() override;
    int addNoun(BaseNoun* noun) override;
    bool measureColumns(int dataIndex, std::vector<unsigned>& widths) override;
    void updateItemHeight(int dataIndex) override;
    int compareItems(int key, int dataIndexA, int dataIndexB) const override;
    int drawListItem(Rect& rect, int dataIndex, bool selected, bool full, RowPaint& paint) override;
    void doubleClick(Point p) override;

private:
    DMUI_CPeopleData* personAt(int dataIndex) const;
};

} // namespace orvane::app
