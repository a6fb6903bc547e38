#pragma once

#include <memory>
#include <orvane/app/ProgramDocuments.h>
#include <orvane/app/qt/CActiveWindowApp.h>
#include <orvane/app/qt/DMUI_CMessageLegendFrame.h>

namespace orvane::app {

// The data server of this machine (ORVANE_STANDIN_PORT names another port),
// the helper program beside this one, the server home's error texts and the
// setup wizard.
DMUI_CMessageLegendFrame::Options programFrameOptions();

// What orvane is once its QApplication exists: one project and one person
// document for the program's whole life, their templates, and the
// application whose main frame is the legend frame. The program's main runs
// it; tests run the same set-up in their own process.
class OrvaneProgram {
public:
    // appOptions: anything but the frame and the templates, which this
    // fills in.
    explicit OrvaneProgram(DMUI_CMessageLegendFrame::Options frameOptions,
                           CActiveWindowApp::Options appOptions = {});
    ~OrvaneProgram();

    CActiveWindowApp& app() { return *app_; }
    // The frame while the application has one; null before and after.
    DMUI_CMessageLegendFrame* frame() const;

private:
    ProgramDocuments documents_;
    DMUI_CMessageLegendFrame::Options frameOptions_;
    std::unique_ptr<CActiveWindowApp> app_;
};

} // namespace orvane::app
