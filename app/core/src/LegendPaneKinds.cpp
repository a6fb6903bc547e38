#include "orvane/app/LegendPaneKinds.h"

#include "orvane/app/DMUI_CFileLegendCtrl.h"
#include "orvane/app/DMUI_CMessageLegendCtrl.h"
#include "orvane/app/DMUI_CPeopleLegendCtrl.h"

namespace orvane::app {

DMUI_CMessageChildWnd::DMUI_CMessageChildWnd(LegendFrame* frame) : DMUI_CLegendChildWnd(frame) {
    addColumn(u" ", -24, 1);
    addColumn(u"Subject", 50, -1);
    addColumn(u"From", 20, -1);
    addColumn(u"Date", 30, 1);
    setKind(kMessageLegend, u"Orvane\\Columns\\Message", 3);
}

std::unique_ptr<DMUI_CLegendListCtrl> DMUI_CMessageChildWnd::createListControl() {
    return std::make_unique<DMUI_CMessageLegendCtrl>();
}

bool DMUI_CMessageChildWnd::onCommand(int command) {
    if (command == kCommandDelete) {
        return true;
    }
    return DMUI_CLegendChildWnd::onCommand(command);
}

DMUI_CFileChildWnd::DMUI_CFileChildWnd(LegendFrame* frame) : DMUI_CLegendChildWnd(frame) {
    addColumn(u" ", -24, -1);
    addColumn(u"Name", 35, -1);
    addColumn(u"Date Modified", 30, 1);
    addColumn(u"Size", 10, -1);
    addColumn(u"Relationship", 25, -1);
    setKind(kFileLegend, u"Orvane\\Columns\\File", 4);
}

std::unique_ptr<DMUI_CLegendListCtrl> DMUI_CFileChildWnd::createListControl() {
    return std::make_unique<DMUI_CFileLegendCtrl>();
}

DMUI_CPeopleChildWnd::DMUI_CPeopleChildWnd(LegendFrame* frame) : DMUI_CLegendChildWnd(frame) {
    addColumn(u" ", -24, 1);
    addColumn(u"Name", 30, -1);
    addColumn(u"Email Address", 70, -1);
    setKind(kPeopleLegend, u"Orvane\\Columns\\People", 1);
}

std::unique_ptr<DMUI_CLegendListCtrl> DMUI_CPeopleChildWnd::createListControl() {
    return std::make_unique<DMUI_CPeopleLegendCtrl>();
}

} // namespace orvane::app
