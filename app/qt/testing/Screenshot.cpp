#include "Screenshot.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace orvane::app::testing {

QString saveScreenshot(QWidget& widget, const QString& name) {
    const QString folder = QStringLiteral(ORVANE_SCREENSHOT_DIR);
    if (!QDir().mkpath(folder)) {
        return {};
    }
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    return widget.grab().save(path) ? path : QString();
}

} // namespace orvane::app::testing
