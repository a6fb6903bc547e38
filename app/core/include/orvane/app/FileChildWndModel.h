#pragma once

#include "orvane/app/LegendChildWndModel.h"

namespace orvane::app {

// The file pane: name, date modified, size and relationship columns under
// "Orvane\Columns\File", sorted by relationship.
class FileChildWndModel : public LegendChildWndModel {
public:
    explicit FileChildWndModel(LegendFrame* frame);
    std::unique_ptr<LegendListCtrlModel> createListControl() override;
};

} // namespace orvane::app
