#include "orvane/app/qt/DesktopOpener.h"

#include <orvane/platform/process/ProgramLocation.h>
#include <orvane/platform/process/UserProgram.h>

namespace orvane::app {

DesktopOpener defaultDesktopOpener() {
    return [](const QUrl& url) {
        // The desktop's own choice of viewer, started as the user's own
        // program; a local file goes by its path, anything else by its
        // encoded address.
        const auto opener = platform::process::findProgram("xdg-open");
        if (!opener || !url.isValid()) {
            return false;
        }
        const QString target =
            url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
        return !platform::process::startUserProgram(*opener, {target.toStdString()});
    };
}

} // namespace orvane::app
