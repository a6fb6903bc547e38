#include "OrvaneProgram.h"

#include "SetupWizardAdapter.h"

#include <orvane/app/HelperProgram.h>
#include <orvane/app/qt/MainFrame.h>
#include <orvane/platform/process/ProgramLocation.h>
#include <orvane/rpc/ServerAddress.h>

namespace orvane::app {
namespace {

constexpr std::uint16_t kDefaultServerPort = 15153;

} // namespace

DMUI_CMessageLegendFrame::Options programFrameOptions() {
    DMUI_CMessageLegendFrame::Options options;
    options.serverUrl =
        orvane::localServerUrl(orvane::serverPortFromEnvironment().value_or(kDefaultServerPort));
    options.programFolder = platform::process::ownProgramFolder().value_or(".");
    options.errorTextFolder = (options.programFolder / "server-home" / "res").u16string() + u"/";
    options.createWizard = makeSetupWizard;
    return options;
}

OrvaneProgram::OrvaneProgram(DMUI_CMessageLegendFrame::Options frameOptions,
                             CActiveWindowApp::Options appOptions)
    : frameOptions_(std::move(frameOptions)) {
    appOptions.addDocumentTemplates = [this](DMUI_CDocManager& manager) {
        documents_.addTemplates(manager);
    };
    appOptions.createFrame = [this](CActiveWindowApp& app) -> std::unique_ptr<MainFrame> {
        DMUI_CMessageLegendFrame::Options settings = frameOptions_;
        settings.saveProject = [this](const std::u16string& path) {
            return documents_.project().save(path) == nullptr;
        };
        settings.personDocument = &documents_.person();
        auto frame = std::make_unique<DMUI_CMessageLegendFrame>(app, std::move(settings));
        documents_.setFrame(frame.get());
        if (!frame->createFrame()) {
            documents_.setFrame(nullptr);
            return nullptr;
        }
        return frame;
    };
    if (!appOptions.endCompanions) {
        // The helper goes after the main program, and stops the data server.
        appOptions.endCompanions = [] { endHelperProgram(HelperEndHooks::system()); };
    }
    app_ = std::make_unique<CActiveWindowApp>(std::move(appOptions));
}

OrvaneProgram::~OrvaneProgram() {
    app_.reset();
    documents_.setFrame(nullptr);
}

DMUI_CMessageLegendFrame* OrvaneProgram::frame() const {
    return dynamic_cast<DMUI_CMessageLegendFrame*>(app_->mainFrame());
}

} // namespace orvane::app
