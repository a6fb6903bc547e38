#pragma once

#include "orvane/app/DMUI_CFileData.h"
#include "orvane/app/LegendKindCtrlModel.h"

namespace orvane::app {

// The file pane's list: one 18-pixel row per related file with its icon,
// name, date, size and relationship. Columns: 0 icon, 1 name, 2 date
// modified, 3 size, 4 relationship.
class FileLegendCtrlModel : public LegendKindCtrlModel<DMUI_CFileData> {
public:
    FileLegendCtrlModel();

    int drawListItem(Rect& rect, int dataIndex, bool selected, bool full, RowPaint& paint) override;
    void doubleClick(Point p) override;

private:
    bool takesNoun(const BaseNoun& noun) const override;
    std::vector<std::u16string> cellTexts(const DMUI_CFileData& item) const override;
    int compareKind(int key, const DMUI_CFileData& first, const DMUI_CFileData& second,
                    int dataIndexA, int dataIndexB) const override;
};

} // namespace orvane::app
