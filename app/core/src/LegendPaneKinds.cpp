#include "orvane/app/LegendPaneKinds.h"

#include "orvane/app/FileLegendCtrlModel.h"
#include "orvane/app/MessageLegendCtrlModel.h"
#include "orvane/app/PeopleLegendCtrlModel.h"
#include "orvane/app/ProgramStrings.h"

namespace orvane::app {

namespace {

constexpr ColumnSpec kMessageColumns[] = {{32810, 50, -1}, {32811, 20, -1}, {32812, 30, 1}};
constexpr ColumnSpec kFileColumns[] = {
    {32806, 35, -1}, {32807, 30, 1}, {32808, 10, -1}, {32809, 25, -1}};
constexpr ColumnSpec kPeopleColumns[] = {{32813, 30, -1}, {32814, 70, -1}};

// Every pane's icon column: a single space as title, 24 pixels fixed.
constexpr int kIconColumnWidth = -24;

} // namespace

void DMUI_CLegendChildWnd::addColumns(int iconDirection, std::span<const ColumnSpec> columns) {
    addColumn(u" ", kIconColumnWidth, iconDirection);
    for (const ColumnSpec& column : columns) {
        addColumn(loadString(column.titleId), column.width, column.direction);
    }
}

DMUI_CMessageChildWnd::DMUI_CMessageChildWnd(LegendFrame* frame) : DMUI_CLegendChildWnd(frame) {
    addColumns(1, kMessageColumns);
    setKind(kMessageLegend, u"Orvane\\Columns\\Message", 3);
}

std::unique_ptr<LegendListCtrlModel> DMUI_CMessageChildWnd::createListControl() {
    return std::make_unique<MessageLegendCtrlModel>();
}

bool DMUI_CMessageChildWnd::onCommand(int command) {
    if (command == kCommandDelete) {
        return true;
    }
    return DMUI_CLegendChildWnd::onCommand(command);
}

DMUI_CFileChildWnd::DMUI_CFileChildWnd(LegendFrame* frame) : DMUI_CLegendChildWnd(frame) {
    addColumns(-1, kFileColumns);
    setKind(kFileLegend, u"Orvane\\Columns\\File", 4);
}

std::unique_ptr<LegendListCtrlModel> DMUI_CFileChildWnd::createListControl() {
    return std::make_unique<FileLegendCtrlModel>();
}

DMUI_CPeopleChildWnd::DMUI_CPeopleChildWnd(LegendFrame* frame) : DMUI_CLegendChildWnd(frame) {
    addColumns(1, kPeopleColumns);
    setKind(kPeopleLegend, u"Orvane\\Columns\\People", 1);
}

std::unique_ptr<LegendListCtrlModel> DMUI_CPeopleChildWnd::createListControl() {
    return std::make_unique<PeopleLegendCtrlModel>();
}

} // namespace orvane::app
