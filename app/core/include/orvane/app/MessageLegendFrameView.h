#pragma once

// What the main frame's model needs of the frame's window: the widget
// work of its commands. Called on the window thread.

#include "orvane/app/FrameCommands.h"

#include <string>

namespace orvane::app {

class MessageLegendFrameView {
public:
    virtual ~MessageLegendFrameView() = default;

    // What the command states read of the window: its view, panes, combo,
    // clipboard and bar. The model adds what it keeps itself.
    virtual FrameCommandContext windowCommandContext() const = 0;
    // The current pane's own answer to a command; true when it took it.
    virtual bool paneTakesCommand(int command) = 0;
    virtual void updateStatusText() = 0;

    // Views.
    virtual void showLegend(int legend) = 0;
    virtual void setViewAll(bool on) = 0;
    virtual void setStatusWindowVisible(bool visible) = 0;
    // The bar takes the pinned state of the toolbar's lock button.
    virtual void pinFromLockButton() = 0;

    // The file dialogs, starting in folder (empty: where the user keeps
    // documents); the chosen path, empty when cancelled.
    virtual std::u16string chooseFileToOpen(const std::u16string& folder) = 0;
    virtual std::u16string chooseProjectName(const std::u16string& folder) = 0;
    virtual void openDocument(const std::u16string& path) = 0;
    // Saves the project document under path; false when none exists.
    virtual bool saveProject(const std::u16string& path) = 0;

    // The clipboard commands: the combo's edit field, or the message pane's
    // text.
    virtual void copyComboText() = 0;
    virtual void copyMessageText() = 0;
    virtual void cutComboText() = 0;
    virtual void pasteComboText() = 0;
    virtual void selectAllInCurrentPane() = 0;

    // The dialogs behind the commands, modal.
    virtual void showAbout() = 0;
    virtual void showOptions() = 0;
    virtual void beep() = 0;
};

} // namespace orvane::app
