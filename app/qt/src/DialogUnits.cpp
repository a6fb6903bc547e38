#include "orvane/app/qt/DialogUnits.h"

#include "orvane/app/qt/ProgramFont.h"

#include <QDialog>
#include <QFontMetrics>

namespace orvane::app {

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    // The average over the Latin letters, rounded, as the dialog manager
    // measures it.
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    baseX_ = (letters / 26 + 1) / 2;
    baseY_ = metrics.height();
}

DialogUnits prepareDialog(QDialog& dialog) {
    dialog.setFont(dialogFont());
    dialog.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    return DialogUnits(dialog.font());
}

} // namespace orvane::app
