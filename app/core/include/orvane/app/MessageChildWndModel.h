#pragma once

#include "orvane/app/LegendChildWndModel.h"

namespace orvane::app {

// The message pane: subject, sender and date columns under
// "Orvane\Columns\Message", sorted by date.
class MessageChildWndModel : public LegendChildWndModel {
public:
    explicit MessageChildWndModel(LegendFrame* frame);
    std::unique_ptr<LegendListCtrlModel> createListControl() override;
    // Delete never removes messages from the list.
    bool onCommand(int command) override;
};

} // namespace orvane::app
