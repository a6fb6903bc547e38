// orvane: the main program.

#include "FrameDocuments.h"
#include "SetupWizardAdapter.h"
#include "TerminationSignal.h"

#include <QApplication>
#include <orvane/app/DMUI_COvPersonDoc.h>
#include <orvane/app/DMUI_COvProjectDoc.h>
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
    // One project and one person document for the program's whole life.
    orvane::app::FrameDocuments documents;
    orvane::app::DMUI_COvProjectDoc projectDocument(documents);
    orvane::app::DMUI_COvPersonDoc personDocument(documents);
    orvane::app::DMUI_COvProjectTemplate projectTemplate(projectDocument);
    orvane::app::DMUI_COvPersonTemplate personTemplate(personDocument);
    orvane::app::CActiveWindowApp::Options options;
    options.addDocumentTemplates = [&](orvane::app::DMUI_CDocManager& manager) {
        manager.addTemplate(projectTemplate);
        manager.addTemplate(personTemplate);
    };
    options.createFrame =
        [&](orvane::app::CActiveWindowApp& app) -> std::unique_ptr<orvane::app::MainFrame> {
        DMUI_CMessageLegendFrame::Options frameSettings = frameOptions();
        frameSettings.saveProject = [&](const std::u16string& path) {
            return projectDocument.save(path) == nullptr;
        };
        frameSettings.personDocument = &personDocument;
        auto frame = std::make_unique<DMUI_CMessageLegendFrame>(app, std::move(frameSettings));
        documents.setFrame(frame.get());
        if (!frame->createFrame()) {
            documents.setFrame(nullptr);
            return nullptr;
        }
        return frame;
    };
    orvane::app::CActiveWindowApp app(std::move(options));
    return app.run(QApplication::arguments().mid(1));
}
