#pragma once

// The frame's window without its widgets, for the end-to-end test and the
// benchmark of the legend flow: a private stand-in server that delivers its
// signals through Flarepost, a window of the message layer whose messages
// go through the frame's own model, and a flow that records what it
// shows.

#include "FakeConnectionHost.h"
#include "FakeFrameView.h"
#include "FakeLegendView.h"
#include "RegistryScope.h"
#include "orvane/app/DMUI_CSettings.h"
#include "orvane/app/LegendFlow.h"
#include "orvane/app/MessageLegendFrameModel.h"
#include "orvane/app/ServerConnection.h"

#include <chrono>
#include <functional>
#include <memory>
#include <orvane/app/LegendView.h>
#include <orvane/platform/winmsg/MessageLoop.h>
#include <orvane/rpc/VovavAroziRPCProxy.h>
#include <orvane/standin/StandInServer.h>
#include <string>
#include <vestrel/ReleasePool.h>
#include <vestrel/testing/ScopedVariable.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::app::testing {

class LegendWindowRig {
public:
    // flarepostFolder: where the server loads its signal library from; the
    // server has no agents and hands out legends in parts of legendPartSize.
    // seekerHold: called on the seeker after each part it handed over.
    // shownBy: the panes the flow shows the legend in; by default `view`.
    LegendWindowRig(const std::string& flarepostFolder, int legendPartSize,
                    std::function<void()> seekerHold = nullptr, LegendView* shownBy = nullptr);
    ~LegendWindowRig();
    LegendWindowRig(const LegendWindowRig&) = delete;
    LegendWindowRig& operator=(const LegendWindowRig&) = delete;

    // Empty once the window exists and the connection is made; otherwise
    // what failed.
    const std::string& failure() const { return failure_; }

    // A new noun made the server's active noun, with the related nouns.
    vestrel::Ref<BaseNoun> activate(const char16_t* url, const char16_t* name, int messages,
                                    int files, int people);
    // The server signals every catcher; true once its posts are done.
    bool emitSignal(int kind);
    // Handles the window's messages until done(); false once the wait has
    // passed (a hang, as eventually's patience).
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds wait = std::chrono::seconds(60));

    FakeLegendView view;
    // Called on the window thread after the model handled a message.
    std::function<void(std::uint32_t message)> afterMessage;

    ServerConnection& connection() { return model_->connection(); }
    LegendFlow& flow() { return model_->flow(); }
    VovavAroziRPCProxy& control() { return *control_; }

private:
    struct Host : FakeConnectionHost {
        std::uint32_t hwnd = 0;
        std::uint32_t windowHandle() const override { return hwnd; }
    };
    std::int64_t handle(const platform::winmsg::Message& message);
    bool reset(int legendPartSize);

    vestrel::testing::TempFolder runtime_;
    vestrel::testing::ScopedVariable runtimeVariable_;
    // The frame's start reads the settings from a registry of the rig's own.
    RegistryScope registry_;
    std::unique_ptr<standin::StandInServer> server_;
    vestrel::ReleasePool pool_;
    vestrel::Ref<VovavAroziRPCProxy> control_;
    std::unique_ptr<platform::winmsg::MessageLoop> loop_;
    platform::winmsg::Window window_;
    Host host_;
    FakeFrameView frameView_;
    DMUI_CSettings settings_{ScreenSize{1024, 768}};
    std::unique_ptr<MessageLegendFrameModel> model_;
    std::string failure_;
};

} // namespace orvane::app::testing
