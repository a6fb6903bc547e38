// orvane: the main program.

#include "SetupWizardAdapter.h"
#include "TerminationSignal.h"

#include <QApplication>
#include <orvane/app/qt/CActiveWindowApp.h>
#include <orvane/app/qt/DMUI_CMessageLegendFrame.h>
#include <orvane/app/qt/ProgramFont.h>
#include <orvane/platform/process/ProgramLocation.h>
#include <orvane/rpc/ServerAddress.h>
#include <orvane/rpc/VovavAroziRPCProxy.h>

namespace {

using orvane::app::DMUI_CMessageLegendFrame;

// The data server of this machine (ORVANE_STANDIN_PORT names another port),
// the helper program beside this one and the server home's error texts.
DMUI_CMessageLegendFrame::Options frameOptions() {
    DMUI_CMessageLegendFrame::Options options;
    options.serverPort = orvane::serverPortFromEnvironment().value_or(options.serverPort);
    options.serverUrl = orvane::localServerUrl(options.serverPort);
    options.programFolder = orvane::platform::process::ownProgramFolder().value_or(".");
    options.errorTextFolder = (options.programFolder / "server-home" / "res").u16string() + u"/";
    options.createWizard = orvane::app::makeSetupWizard;
    return options;
}

} // namespace

int main(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    orvane::app::installProgramFonts();
    orvane::app::TerminationSignal termination;
    orvane::app::CActiveWindowApp::Options options;
    options.createFrame =
        [](orvane::app::CActiveWindowApp& app) -> std::unique_ptr<orvane::app::MainFrame> {
        auto frame = std::make_unique<DMUI_CMessageLegendFrame>(app, frameOptions());
        if (!frame->createFrame()) {
            return nullptr;
        }
        return frame;
    };
    orvane::app::CActiveWindowApp app(std::move(options));
    return app.run(QApplication::arguments().mid(1));
}
