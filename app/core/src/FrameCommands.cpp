#include "orvane/app/FrameCommands.h"

namespace orvane::app {
namespace {

bool isScreenEdge(int edge) {
    return edge >= 0 && edge <= 3;
}

CommandState legendCommand(int kind, const FrameCommandContext& c) {
    return {!c.viewAll, !c.viewAll && c.currentKind == kind};
}

} // namespace

CommandState frameCommandState(int command, const FrameCommandContext& c) {
    switch (command) {
    case kCmdShowMessages:
        return legendCommand(kMessageLegend, c);
    case kCmdShowFiles:
        return legendCommand(kFileLegend, c);
    case kCmdShowPeople:
        return legendCommand(kPeopleLegend, c);
    case kCmdViewAll:
        return {true, c.viewAll};
    case kCmdStatusWindow:
        return {!c.advancedUI, c.statusWindowVisible};
    case kCmdWatchApplications:
        return {true, !c.following};
    case kCmdLockWindow:
        return {isScreenEdge(c.effectiveEdge), c.pinned};
    case kCmdSaveProject:
        return {c.comboHasSelectedEntry, false};
    case kCmdCopy:
        return {(c.comboEditHasFocus && c.comboEditHasSelection) || c.messageTextHasSelection,
                false};
    case kCmdCut:
        return {c.comboEditHasFocus && c.comboEditHasSelection, false};
    case kCmdPaste:
        return {c.comboEditHasFocus && c.clipboardHasText, false};
    case kCmdMove:
    case kCmdDelete:
        return {c.currentKind != kPeopleLegend && c.currentHasSelection, false};
    case kCmdMakeToken:
        return {c.currentKind == kFileLegend && c.currentHasSelection, false};
    case kCmdNewGroup:
        return {c.currentKind == kPeopleLegend && c.currentHasSelection, false};
    default:
        return {true, false};
    }
}

} // namespace orvane::app
