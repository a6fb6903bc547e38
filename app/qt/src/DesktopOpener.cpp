#include "orvane/app/qt/DesktopOpener.h"

#include <QDesktopServices>

namespace orvane::app {

DesktopOpener defaultDesktopOpener() {
    return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

} // namespace orvane::app
