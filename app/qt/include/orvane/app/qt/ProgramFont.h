#pragma once

#include <QFont>

namespace orvane::app {

// The dialogs were laid out for "MS Sans Serif" 8 point; here that name and
// the other Windows interface fonts map to DejaVu Sans, which every machine
// that runs the program has (fonts-dejavu-core).
inline constexpr const char* kProgramFontFamily = "DejaVu Sans";
inline constexpr int kProgramFontPointSize = 8;

// Installs the font substitutions and makes DejaVu Sans 8 point the
// application's font; the fonts a big legend loaded go with its rows
// (HeapTrim). Call once the QApplication exists.
void installProgramFonts();

// The dialog font: "MS Sans Serif" 8 point, as substituted.
QFont dialogFont();

} // namespace orvane::app
