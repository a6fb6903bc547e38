#pragma once

#include <QUrl>
#include <functional>

namespace orvane::app {

// Opens a file or address with the desktop's program for it; false when
// that failed. The default starts the desktop's xdg-open (found on PATH)
// through the process layer, from an argument vector, never a shell, and
// does not wait for it; tests put a fake in its place.
using DesktopOpener = std::function<bool(const QUrl&)>;

DesktopOpener defaultDesktopOpener();

} // namespace orvane::app
