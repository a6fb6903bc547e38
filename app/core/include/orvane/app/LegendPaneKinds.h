#pragma once

// The three legend panes: each fixes its pane index, columns (title, built-in
// width entry, default direction), registry key, default sort column and
// list class.

#include "orvane/app/DMUI_CLegendChildWnd.h"

namespace orvane::app {

class DMUI_CMessageChildWnd : public DMUI_CLegendChildWnd {
public:
    explicit DMUI_CMessageChildWnd(LegendFrame* frame);
    std::unique_ptr<LegendListCtrlModel> createListControl() override;
    // Delete never removes messages from the list.
    bool onCommand(int command) override;
};

class DMUI_CFileChildWnd : public DMUI_CLegendChildWnd {
public:
    explicit DMUI_CFileChildWnd(LegendFrame* frame);
    std::unique_ptr<LegendListCtrlModel> createListControl() override;
};

class DMUI_CPeopleChildWnd : public DMUI_CLegendChildWnd {
public:
    explicit DMUI_CPeopleChildWnd(LegendFrame* frame);
    std::unique_ptr<LegendListCtrlModel> createListControl() override;
};

} // namespace orvane::app
