// orvane: the main program.

#include "PlainFrame.h"
#include "TerminationSignal.h"

#include <QApplication>
#include <orvane/app/qt/CActiveWindowApp.h>
#include <orvane/app/qt/ProgramFont.h>

int main(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    orvane::app::installProgramFonts();
    orvane::app::TerminationSignal termination;
    orvane::app::CActiveWindowApp::Options options;
    options.createFrame = [](orvane::app::CActiveWindowApp& app) {
        return std::make_unique<orvane::app::PlainFrame>(app);
    };
    orvane::app::CActiveWindowApp app(std::move(options));
    return app.run(QApplication::arguments().mid(1));
}
