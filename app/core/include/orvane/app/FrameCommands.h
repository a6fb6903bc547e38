#pragma once

// The main frame's commands: their numbers (those of the menus, accelerators
// and toolbar buttons) and when each is enabled and checked.

#include <orvane/model/LegendData.h>

namespace orvane::app {

enum FrameCommand : int {
    kCmdAbout = 16,
    kCmdLockWindow = 166,
    kCmdWatchApplications = 32800,
    kCmdShowMessages = 32801,
    kCmdShowFiles = 32802,
    kCmdShowPeople = 32803,
    kCmdNewGroup = 32816,
    kCmdMakeToken = 32819,
    kCmdMove = 32820,
    kCmdDelete = 32826,
    kCmdSelectAll = 32828,
    kCmdOptions = 32829,
    kCmdTrollOutlook = 32840,
    kCmdViewAll = 32844,
    kCmdStatusWindow = 32860,
    kCmdFileOpen = 57601,
    kCmdSaveProject = 57603,
    kCmdCopy = 57634,
    kCmdCut = 57635,
    kCmdPaste = 57637,
    kCmdUndo = 57643,
    kCmdRedo = 57644,
    kCmdHelp = 57670,
    kCmdStatusPane = 57686,
};

// No legend: a legend index (LegendIndex) that names none of the three.
inline constexpr int kNoLegend = -1;

struct CommandState {
    bool enabled = true;
    bool checked = false;
    bool operator==(const CommandState&) const = default;
};

// Where the bars and side windows send the frame's commands, and ask how
// their buttons look.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    virtual void sendCommand(int command) = 0;
    virtual CommandState commandState(int command) const = 0;
};

// What the frame's command states depend on.
struct FrameCommandContext {
    bool viewAll = false;
    // The kind of the current pane when it is one of the shown set's panes;
    // kNoLegend otherwise (none yet, or one of the hidden set).
    int currentKind = kNoLegend;
    // The current pane's list has selected items (false without a pane).
    bool currentHasSelection = false;
    bool advancedUI = false;
    bool statusWindowVisible = false;
    bool following = true;
    // The application bar's edge while dragged, else its edge.
    int effectiveEdge = -2;
    bool pinned = false;
    bool comboHasSelectedEntry = false;
    bool comboEditHasFocus = false;
    bool comboEditHasSelection = false;
    bool messageTextHasSelection = false;
    bool clipboardHasText = false;
};

// Enabled and checked of one of the frame's own commands.
CommandState frameCommandState(int command, const FrameCommandContext& context);

} // namespace orvane::app
