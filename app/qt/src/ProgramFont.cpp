#include "orvane/app/qt/ProgramFont.h"

#include "orvane/app/HeapTrim.h"

#include <QApplication>

namespace orvane::app {

void installProgramFonts() {
    for (const char* windowsName : {"MS Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2", "Tahoma",
                                    "Arial", "Microsoft Sans Serif", "Segoe UI"}) {
        QFont::insertSubstitution(windowsName, kProgramFontFamily);
    }
    QApplication::setFont(dialogFont());
    // A big legend's rows draw with the fonts of every script their names
    // are written in; once it went, the faces and glyphs it alone needed go.
    HeapTrim::releaseCachesWith(&QFont::cleanup);
}

QFont dialogFont() {
    return QFont(kProgramFontFamily, kProgramFontPointSize);
}

} // namespace orvane::app
