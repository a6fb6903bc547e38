#pragma once

// The main frame's logic without its widgets: the window messages it
// answers, its commands and what it keeps in the registry. The program's
// window and the tests' window without widgets both run on it, so the
// frame's routing has this one home.

#include "orvane/app/AppBarState.h"
#include "orvane/app/ColumnWidthStore.h"
#include "orvane/app/DMUI_CSettings.h"
#include "orvane/app/FrameCommands.h"
#include "orvane/app/FrameGeometry.h"
#include "orvane/app/LegendFlow.h"
#include "orvane/app/MessageLegendFrameView.h"
#include "orvane/app/ServerConnection.h"

#include <functional>
#include <memory>
#include <optional>
#include <orvane/app/ConnectionHost.h>
#include <orvane/app/LegendView.h>
#include <orvane/platform/winmsg/Types.h>
#include <string>

namespace orvane::app {

class MessageLegendFrameModel : public CommandTarget {
public:
    static constexpr char kServerReadyMessageName[] = "orvane";
    static constexpr char16_t kRegistryApplication[] = u"Orvane";
    static constexpr char16_t kRegistryCompany[] = u"Vestrel";
    static constexpr char16_t kWindowStateValue[] = u"WindowState";
    static constexpr char16_t kDefaultPathValue[] = u"DefaultPath";

    struct Options {
        // The data server's XML-RPC endpoint and its error-text files.
        std::string serverUrl;
        std::u16string errorTextFolder;
        // The server interface of each connection.
        ServerLinkFactory makeLink = makeRpcServerLink;
        // Called on a seeker after each part it handed over (tests hold
        // seekers here).
        std::function<void()> seekerHold;
    };

    // host: what the connection asks of the frame, its windowHandle the
    // window the messages come to; legendView: where the legends show;
    // frameView: the commands' widget work. All outlive the model.
    MessageLegendFrameModel(ConnectionHost& host, LegendView& legendView,
                            MessageLegendFrameView& frameView, DMUI_CSettings& settings,
                            Options options);
    // Closes.
    ~MessageLegendFrameModel() override;
    MessageLegendFrameModel(const MessageLegendFrameModel&) = delete;
    MessageLegendFrameModel& operator=(const MessageLegendFrameModel&) = delete;

    // The frame's start, before its window's parts are made: reads the
    // user's settings, which the parts are made by.
    void start();
    // Disconnects, then stops the seekers and waits for them (at most
    // LegendFlow::kExitWait). The flow stays readable until the model goes;
    // the connection is gone.
    void close();

    ServerConnection& connection() { return *connection_; }
    LegendFlow& flow() { return *flow_; }
    const LegendFlow& flow() const { return *flow_; }

    // The frame window's messages: the server-ready broadcast, the server's
    // signal and the legend flow's messages; 0 for any other.
    platform::winmsg::LResult windowProc(const platform::winmsg::Message& message);

    // Legend data for any active noun is shown; off, only for the user's own.
    bool following() const { return following_; }
    void setFollowing(bool following);

    // The commands, also those of the bars and side windows: the current
    // pane answers first, then a disabled command does nothing.
    CommandState commandState(int command) const override;
    void sendCommand(int command) override { onCommand(command); }
    void onCommand(int command);
    void openFile();
    // No legend of another active item is shown while the dialog is open.
    void saveProject();
    // ".ovn" appended unless present (in any case), the project saved, its
    // folder remembered.
    void saveProjectAs(const std::u16string& chosen);

    // Where the bar starts, from the stored "WindowState"; a value that
    // cannot be read or is not exactly 36 bytes counts as missing.
    StartPlacement startPlacement(ScreenSize screen, const FrameMargins& margins,
                                  std::span<const Rect> screens = {});
    // No window state was stored when the frame started.
    bool firstStart() const { return firstStart_; }
    // Registry failures are ignored.
    void saveWindowState(AppBarState record);
    // The folder of the last project opened or saved; empty when none.
    std::u16string defaultFolder() const;
    void rememberFolderOf(const std::u16string& path);
    // The panes' column widths in the user's registry.
    static std::optional<ColumnWidthStore> columnWidthStore();

private:
    FrameCommandContext commandContext() const;

    MessageLegendFrameView& view_;
    DMUI_CSettings& settings_;
    std::unique_ptr<LegendFlow> flow_;
    std::unique_ptr<ServerConnection> connection_;
    platform::winmsg::Uint serverReadyMessage_ = 0;
    bool following_ = false;
    bool firstStart_ = false;
};

} // namespace orvane::app
