#include "orvane/app/PeopleLegendCtrlModel.h"

#include "orvane/app/DMUI_CError.h"
#include "orvane/app/LegendStrings.h"
#include "orvane/app/ListText.h"

namespace orvane::app {

namespace {

// The width and height of the person picture.
constexpr int kPersonIconSize = 16;

} // namespace

PeopleLegendCtrlModel::PeopleLegendCtrlModel()
    : LegendKindCtrlModel(Look{kPersonIconSize, kPersonIconSize, 1}) {}

bool PeopleLegendCtrlModel::takesNoun(const BaseNoun& noun) const {
    return DMUI_CPeopleData::shows(noun);
}

std::vector<std::u16string> PeopleLegendCtrlModel::cellTexts(const DMUI_CPeopleData& item) const {
    return {item.getName(), item.getEmailAddress()};
}

int PeopleLegendCtrlModel::compareKind(int key, const DMUI_CPeopleData& first,
                                       const DMUI_CPeopleData& second, int dataIndexA,
                                       int dataIndexB) const {
    switch (key) {
    case 1:
        return -compareText(lowerAscii(first.name), lowerAscii(second.name));
    case 2:
        return -compareText(lowerAscii(first.emailAddress), lowerAscii(second.emailAddress));
    default:
        return byAddedOrder(dataIndexA, dataIndexB);
    }
}

int PeopleLegendCtrlModel::drawListItem(Rect& rect, int dataIndex, bool selected, bool full,
                                        RowPaint& paint) {
    DMUI_CPeopleData* item = kindItemAt(dataIndex);
    return item == nullptr ? 0
                           : drawOneLineRow(rect, *item, selected, full, IconList::person, 0,
                                            LastCell::toItsEdge, paint);
}

void PeopleLegendCtrlModel::doubleClick(Point p) {
    if (openZoneItem(p) == nullptr || pane() == nullptr) {
        return;
    }
    reportOpenError(pane()->openSelectedNouns(), kErrorCannotOpenPerson);
}

} // namespace orvane::app
