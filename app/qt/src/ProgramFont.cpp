#include "orvane/app/qt/ProgramFont.h"

#include <QApplication>

namespace orvane::app {

void installProgramFonts() {
    for (const char* windowsName : {"MS Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2", "Tahoma",
                                    "Arial", "Microsoft Sans Serif", "Segoe UI"}) {
        QFont::insertSubstitution(windowsName, kProgramFontFamily);
    }
    QApplication::setFont(dialogFont());
}

QFont dialogFont() {
    return QFont(kProgramFontFamily, kProgramFontPointSize);
}

} // namespace orvane::app
