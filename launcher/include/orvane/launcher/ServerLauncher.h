#pragma once

#include "orvane/launcher/LaunchOptions.h"

namespace orvane::launcher {

// Runs one launch: finds the container's folders from startup's own file, its
// jars, a Java runtime, writes the launch log when asked, and starts the Java
// runtime detached in the container's home with its standard streams on
// /dev/null. Nothing is reported: a step that fails ends the launch quietly,
// and a failed log does not stop it. Does nothing unless a start or a stop
// is asked for.
void launchServer(const LaunchOptions& options);

} // namespace orvane::launcher
