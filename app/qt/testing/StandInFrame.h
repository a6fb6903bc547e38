#pragma once

// Needs ORVANE_FLAREPOST_FOLDER and ORVANE_SERVER_HOME from the target that
// includes it, and the stand-in's test helper.

#include "ClosedPort.h"
#include "FrameFactory.h"
#include "RecordingDisplay.h"
#include "RegistryScope.h"
#include "orvane/app/ErrorDisplay.h"
#include "orvane/app/KVRX_CRegistry.h"
#include "orvane/app/ProgramDocuments.h"
#include "orvane/app/qt/DMUI_CMessageLegendFrame.h"
#include "orvane/app/qt/DMUI_CSplashScreen.h"

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <orvane/model/HasRendition.h>
#include <orvane/model/LegendDataProcessor.h>
#include <orvane/rpc/VovavAroziRPCProxy.h>
#include <orvane/standin/StandInServer.h>
#include <string>
#include <vector>
#include <vestrel/ReleasePool.h>
#include <vestrel/TextEncoding.h>
#include <vestrel/testing/ScopedVariable.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::app::testing {

// A noun of the given kind with its URL and name.
template <class Kind>
vestrel::Ref<BaseNoun> makeNoun(const std::string& url, const std::string& name) {
    auto noun = vestrel::Ref<BaseNoun>::adopt(new Kind());
    noun->setURL(vestrel::fromNarrow(url, vestrel::kEncodingUtf8));
    noun->setName(vestrel::fromNarrow(name, vestrel::kEncodingUtf8));
    return noun;
}

// The program's frame against its own stand-in data server, whose signals
// reach the frame's window through Flarepost, with a runtime folder and
// registry hives of its own. The errors the program would show are kept;
// relations go into the server through a connection of their own, as
// another program's would. Files open as the program's documents.
class StandInFrame {
public:
    using FrameOptions = DMUI_CMessageLegendFrame::Options;

    // adjustServer may change the server's options (its own agents, say).
    explicit StandInFrame(const std::function<void(standin::StandInOptions&)>& adjustServer = {})
        : adjustServer_(adjustServer),
          server_(std::make_unique<standin::StandInServer>(serverOptions(adjustServer))) {}
    // A server that is not there when the program starts: its port is kept
    // for it, and startServer brings it up.
    struct ServerLater {};
    explicit StandInFrame(ServerLater) : latePort_(closedPort()) {}
    ~StandInFrame() {
        if (app_) {
            app_->exitInstance();
        }
        documents_.setFrame(nullptr);
    }
    StandInFrame(const StandInFrame&) = delete;
    StandInFrame& operator=(const StandInFrame&) = delete;

    // Attaches the relations' connection and brings the program up with its
    // frame, whose options `adjust` may change; what did not come up, or
    // nothing.
    std::string start(const std::function<void(FrameOptions&)>& adjust = {}) {
        if (server_) {
            if (std::string problem = attachControl(); !problem.empty()) {
                return problem;
            }
        }
        CActiveWindowApp::Options options = appOptionsWith(
            [this, adjust] {
                FrameOptions frameOptions;
                frameOptions.serverUrl = serverUrl();
                frameOptions.errorTextFolder = u"" ORVANE_SERVER_HOME "/res/";
                frameOptions.helperHooks.helperWindowExists = [] { return true; };
                frameOptions.createWizard = [](QWidget*, VovavAroziProxy*, bool) {
                    return std::make_unique<FinishedWizard>();
                };
                if (adjust) {
                    adjust(frameOptions);
                }
                return frameOptions;
            },
            frame_, display_, runtime_.path());
        options.addDocumentTemplates = [this](DMUI_CDocManager& manager) {
            documents_.addTemplates(manager);
        };
        app_ = std::make_unique<CActiveWindowApp>(std::move(options));
        if (!app_->initInstance({})) {
            return "the program did not start";
        }
        if (frame_ == nullptr) {
            return "the program made no frame";
        }
        documents_.setFrame(frame_);
        return {};
    }

    // Brings the program up as a user starts it with Auto Hide off: the
    // frame floats, its waits take no time, the splash is gone; what did not
    // come up, or nothing.
    std::string startFloating() {
        KVRX_CRegistry settings;
        if (!settings.open(u"Orvane\\Settings", u"Vestrel") ||
            !settings.writeDword(u"AdvancedUI", 0)) {
            return "the settings could not be written";
        }
        std::string problem =
            start([](FrameOptions& options) { options.pause = [](std::chrono::milliseconds) {}; });
        if (problem.empty()) {
            DMUI_CSplashScreen::hideSplashScreen();
        }
        return problem;
    }

    // Brings up the server that was not there (ServerLater) on its kept
    // port, signals and announcement through Flarepost and Glintcall; what
    // did not come up, or nothing.
    // With announce false the server broadcasts nothing when it is ready:
    // only the frame's own tries find it.
    std::string startServer(bool announce = true) {
        standin::StandInOptions options = serverOptions(adjustServer_);
        options.port = latePort_;
        if (!announce) {
            options.delivery = "record";
        }
        server_ = std::make_unique<standin::StandInServer>(options);
        return attachControl();
    }

    // Ends the server as a crash does (SIGKILL); startServer brings one up
    // again on its port.
    void killServer() {
        latePort_ = server_->port();
        ::kill(server_->pid(), SIGKILL);
        server_.reset();
    }
    // Runs while an error the program shows is open, as its dialog's loop
    // would.
    void whileErrorShown(std::function<void()> shown) { display_.whileShown = std::move(shown); }

    DMUI_CMessageLegendFrame* frame() const { return frame_; }
    std::string serverUrl() const {
        return server_ ? server_->url()
                       : "http://127.0.0.1:" + std::to_string(latePort_) + "/XMLRPC/RPC";
    }
    // The port other clients of the server (the watcher) reach it on.
    int serverPort() const { return server_ ? server_->port() : latePort_; }
    // The ids of the errors the program would have shown, in turn.
    const std::vector<std::u16string>& errors() const { return display_.shown; }
    // The last of them, or null.
    vestrel::BaseError* lastError() const { return display_.last.get(); }

    // Stores that `other` is related to `noun`; false when the server refused.
    bool relate(BaseNoun* noun, BaseNoun* other) {
        auto relation = vestrel::Ref<BaseRelation>::adopt(new HasRendition(noun, other));
        return control_->establishRelationship(relation.get()) == nullptr;
    }

    // The URL of the server's active noun, as a legend fetch of another
    // client finds it; empty when there is none or the fetch failed.
    std::u16string activeUrl() {
        struct FirstPart : LegendDataProcessor {
            std::u16string url;
            vestrel::BaseError* processLegendData(bool& stop, LegendData& data) override {
                if (const BaseNoun* active = data.getActiveNoun()) {
                    url = active->getURL();
                }
                stop = true;
                return nullptr;
            }
        } first;
        vestrel::ReleasePool calls;
        return control_->getFullLegendData(&first) == nullptr ? first.url : std::u16string();
    }

private:
    std::string attachControl() {
        control_ = vestrel::Ref<VovavAroziRPCProxy>::adopt(new VovavAroziRPCProxy);
        if (control_->attachToInterface(server_->url().c_str()) != nullptr) {
            return "the stand-in did not take a connection";
        }
        return {};
    }

    // The first run's wizard, finished at once.
    struct FinishedWizard : SetupWizardSheet {
        void setProxy(VovavAroziProxy*) override {}
        void runModal() override {}
        bool cancelled() const override { return false; }
        EmailAgent* emailAgent() override { return nullptr; }
    };

    static standin::StandInOptions
    serverOptions(const std::function<void(standin::StandInOptions&)>& adjust) {
        standin::StandInOptions options;
        options.delivery = "jni";
        options.javaLibraryPath = ORVANE_FLAREPOST_FOLDER;
        if (adjust) {
            adjust(options);
        }
        return options;
    }

    std::function<void(standin::StandInOptions&)> adjustServer_;
    vestrel::testing::TempFolder runtime_{"/tmp"};
    vestrel::testing::ScopedVariable runtimeVariable_{"ORVANE_RUNTIME_DIR",
                                                      runtime_.path().c_str()};
    RegistryScope registry_;
    std::unique_ptr<standin::StandInServer> server_;
    int latePort_ = 0;
    vestrel::ReleasePool pool_;
    vestrel::Ref<VovavAroziRPCProxy> control_;
    RecordingDisplay display_;
    ProgramDocuments documents_;
    std::unique_ptr<CActiveWindowApp> app_;
    DMUI_CMessageLegendFrame* frame_ = nullptr;
};

} // namespace orvane::app::testing
