#pragma once

#include "orvane/app/DMUI_CPeopleData.h"
#include "orvane/app/LegendKindCtrlModel.h"

namespace orvane::app {

// The people pane's list: one 18-pixel row per related person or group with
// the person picture, the name and the e-mail address. Columns: 0 icon,
// 1 name, 2 e-mail address.
class PeopleLegendCtrlModel : public LegendKindCtrlModel<DMUI_CPeopleData> {
public:
    PeopleLegendCtrlModel();

    int drawListItem(Rect& rect, int dataIndex, bool selected, bool full, RowPaint& paint) override;
    void doubleClick(Point p) override;

private:
    bool takesNoun(const BaseNoun& noun) const override;
    std::vector<std::u16string> cellTexts(const DMUI_CPeopleData& item) const override;
    int compareKind(int key, const DMUI_CPeopleData& first, const DMUI_CPeopleData& second,
                    int dataIndexA, int dataIndexB) const override;
};

} // namespace orvane::app
