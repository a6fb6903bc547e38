#include "orvane/app/PeopleLegendCtrlModel.h"

#include "orvane/app/DMUI_CError.h"
#include "orvane/app/DMUI_CPeopleData.h"
#include "orvane/app/LegendStrings.h"
#include "orvane/app/ListText.h"

namespace orvane::app {

PeopleLegendCtrlModel::PeopleLegendCtrlModel() {
    linesPerItem = 1;
    iconWidth = 16;
    iconHeight = 16;
}

void PeopleLegendCtrlModel::initializeList() {
    LegendListCtrlModel::initializeList();
    iconWidth = 16;
    iconHeight = 16;
}

DMUI_CPeopleData* PeopleLegendCtrlModel::personAt(int dataIndex) const {
    return static_cast<DMUI_CPeopleData*>(itemAt(dataIndex));
}

int PeopleLegendCtrlModel::addNoun(BaseNoun* noun) {
    return addItemOf<DMUI_CPeopleData>(noun, noun != nullptr && noun->isPerson());
}

bool PeopleLegendCtrlModel::measureColumns(int dataIndex, std::vector<unsigned>& widths) {
    const DMUI_CPeopleData* item = personAt(dataIndex);
    if (item == nullptr) {
        return false;
    }
    widths.push_back(24);
    widths.push_back(textWidth(item->getName()) + 12);
    widths.push_back(textWidth(item->getEmailAddress()) + 18);
    return true;
}

void PeopleLegendCtrlModel::updateItemHeight(int dataIndex) {
    measureOneLine(dataIndex);
}

int PeopleLegendCtrlModel::compareItems(int key, int a, int b) const {
    const DMUI_CPeopleData* first = personAt(a);
    const DMUI_CPeopleData* second = personAt(b);
    if (first == nullptr || second == nullptr) {
        return 0;
    }
    switch (key) {
    case 1:
        return -compareText(lowerAscii(first->name), lowerAscii(second->name));
    case 2:
        return -compareText(lowerAscii(first->emailAddress), lowerAscii(second->emailAddress));
    default:
        return a == b ? 0 : (a < b ? 1 : -1);
    }
}

int PeopleLegendCtrlModel::drawListItem(Rect& rect, int dataIndex, bool selected, bool full,
                                        RowPaint& paint) {
    DMUI_CPeopleData* item = personAt(dataIndex);
    if (item == nullptr) {
        return 0;
    }
    const int e1 = edge(1);
    const int e2 = edge(2);
    if (full) {
        rect.left += 1;
        rect.right -= 1;
        rect.top += 4;
    }
    const int w = drawFirstColumn(rect, *item, item->getName(), selected,
                                  rect.left < rect.right - 1, IconList::person, 0, paint);
    if (full) {
        drawCell(item->getEmailAddress(), e1, e2, rect.top, paint);
    }
    return iconWidth + w + 4;
}

void PeopleLegendCtrlModel::doubleClick(Point p) {
    if (openZoneItem(p) == nullptr || pane() == nullptr) {
        return;
    }
    reportOpenError(pane()->openSelectedNouns(), kErrorCannotOpenPerson);
}

} // namespace orvane::app
