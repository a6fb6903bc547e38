#pragma once

#include <QUrl>
#include <functional>

namespace orvane::app {

// Opens a file or address with the desktop's program for it; false when
// that failed. The default goes through QDesktopServices, never a shell;
// tests put a fake in its place.
using DesktopOpener = std::function<bool(const QUrl&)>;

DesktopOpener defaultDesktopOpener();

} // namespace orvane::app
