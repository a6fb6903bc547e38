#include "orvane/app/MessageChildWndModel.h"

#include "orvane/app/MessageLegendCtrlModel.h"

namespace orvane::app {

namespace {

constexpr ColumnSpec kMessageColumns[] = {{32810, 50, -1}, {32811, 20, -1}, {32812, 30, 1}};

} // namespace

MessageChildWndModel::MessageChildWndModel(LegendFrame* frame) : LegendChildWndModel(frame) {
    addColumns(1, kMessageColumns);
    setKind(kMessageLegend, u"Orvane\\Columns\\Message", 3);
}

std::unique_ptr<LegendListCtrlModel> MessageChildWndModel::createListControl() {
    return std::make_unique<MessageLegendCtrlModel>();
}

bool MessageChildWndModel::onCommand(int command) {
    if (command == kCommandDelete) {
        return true;
    }
    return LegendChildWndModel::onCommand(command);
}

} // namespace orvane::app
