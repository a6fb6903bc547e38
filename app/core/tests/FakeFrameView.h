#pragma once

// A frame window without widgets: records the widget work its model
// asks for, reads its command context from the test, and answers the file
// dialogs with the test's choice.

#include "orvane/app/MessageLegendFrameView.h"

#include <functional>
#include <string>
#include <vector>

namespace orvane::app::testing {

class FakeFrameView : public MessageLegendFrameView {
public:
    FrameCommandContext windowCommandContext() const override { return context; }
    bool paneTakesCommand(int command) override {
        if (!paneTakes) {
            return false;
        }
        events.push_back("pane " + std::to_string(command));
        return true;
    }
    void updateStatusText() override { events.push_back("status text"); }
    void showLegend(int legend) override { events.push_back("show " + std::to_string(legend)); }
    void setViewAll(bool on) override { events.push_back(on ? "view all" : "view one"); }
    void setStatusWindowVisible(bool visible) override {
        events.push_back(visible ? "status window shown" : "status window hidden");
    }
    void pinFromLockButton() override { events.push_back("pin"); }
    std::u16string chooseFileToOpen(const std::u16string& folder) override {
        return choose("open dialog in ", folder);
    }
    std::u16string chooseProjectName(const std::u16string& folder) override {
        return choose("save dialog in ", folder);
    }
    void openDocument(const std::u16string& path) override {
        events.push_back("open " + text(path));
    }
    bool saveProject(const std::u16string& path) override {
        events.push_back("save " + text(path));
        return true;
    }
    void copyComboText() override { events.push_back("copy combo"); }
    void copyMessageText() override { events.push_back("copy message text"); }
    void cutComboText() override { events.push_back("cut combo"); }
    void pasteComboText() override { events.push_back("paste combo"); }
    void selectAllInCurrentPane() override { events.push_back("select all"); }
    void showAbout() override { events.push_back("about"); }
    void showOptions() override { events.push_back("options"); }
    void beep() override { events.push_back("beep"); }

    static std::string text(const std::u16string& path) {
        return std::string(path.begin(), path.end());
    }

    FrameCommandContext context;
    bool paneTakes = false;
    // What the file dialogs answer; empty: cancelled.
    std::u16string chosen;
    // Runs while a file dialog is open.
    std::function<void()> whileDialogOpen;
    std::vector<std::string> events;

private:
    std::u16string choose(const char* dialog, const std::u16string& folder) {
        events.push_back(dialog + text(folder));
        if (whileDialogOpen) {
            whileDialogOpen();
        }
        return chosen;
    }
};

} // namespace orvane::app::testing
