// orvane: the main program.

#include "OrvaneProgram.h"
#include "TerminationSignal.h"

#include <QApplication>
#include <orvane/app/HeapTrim.h>
#include <orvane/app/qt/ProgramFont.h>

int main(int argc, char** argv) {
    orvane::app::HeapTrim::joinFreedBlocks();
    QApplication qtApp(argc, argv);
    orvane::app::installProgramFonts();
    orvane::app::TerminationSignal termination;
    orvane::app::OrvaneProgram program(orvane::app::programFrameOptions());
    return program.app().run(QApplication::arguments().mid(1));
}
