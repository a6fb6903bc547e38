#pragma once

#include "orvane/app/LegendChildWndModel.h"

namespace orvane::app {

// The people pane: name and email address columns under
// "Orvane\Columns\People", sorted by name.
class PeopleChildWndModel : public LegendChildWndModel {
public:
    explicit PeopleChildWndModel(LegendFrame* frame);
    std::unique_ptr<LegendListCtrlModel> createListControl() override;
};

} // namespace orvane::app
