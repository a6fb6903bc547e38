#include "orvane/app/qt/DesktopOpener.h"

#include <orvane/platform/process/Process.h>
#include <orvane/platform/process/ProgramLocation.h>

namespace orvane::app {

DesktopOpener defaultDesktopOpener() {
    return [](const QUrl& url) {
        // The desktop's own choice of viewer, started on its own; a local
        // file goes by its path, anything else by its encoded address.
        const auto opener = platform::process::findProgram("xdg-open");
        if (!opener || !url.isValid()) {
            return false;
        }
        const QString target =
            url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
        platform::process::SpawnOptions options;
        options.standardInput = platform::process::Stream::null;
        options.standardOutput = platform::process::Stream::null;
        options.standardError = platform::process::Stream::null;
        return !platform::process::startDetached(*opener, {target.toStdString()}, options);
    };
}

} // namespace orvane::app
