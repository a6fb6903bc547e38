#include "orvane/app/FileChildWndModel.h"

#include "orvane/app/FileLegendCtrlModel.h"

namespace orvane::app {

namespace {

constexpr ColumnSpec kFileColumns[] = {
    {32806, 35, -1}, {32807, 30, 1}, {32808, 10, -1}, {32809, 25, -1}};

} // namespace

FileChildWndModel::FileChildWndModel(LegendFrame* frame) : LegendChildWndModel(frame) {
    addColumns(-1, kFileColumns);
    setKind(kFileLegend, u"Orvane\\Columns\\File", 4);
}

std::unique_ptr<LegendListCtrlModel> FileChildWndModel::createListControl() {
    return std::make_unique<FileLegendCtrlModel>();
}

} // namespace orvane::app
