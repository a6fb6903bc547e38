#include "orvane/app/PeopleChildWndModel.h"

#include "orvane/app/PeopleLegendCtrlModel.h"

namespace orvane::app {

namespace {

constexpr ColumnSpec kPeopleColumns[] = {{32813, 30, -1}, {32814, 70, -1}};

} // namespace

PeopleChildWndModel::PeopleChildWndModel(LegendFrame* frame) : LegendChildWndModel(frame) {
    addColumns(1, kPeopleColumns);
    setKind(kPeopleLegend, u"Orvane\\Columns\\People", 1);
}

std::unique_ptr<LegendListCtrlModel> PeopleChildWndModel::createListControl() {
    return std::make_unique<PeopleLegendCtrlModel>();
}

} // namespace orvane::app
