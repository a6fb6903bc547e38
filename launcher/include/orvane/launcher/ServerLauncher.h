#pragma once

#include "orvane/launcher/LaunchOptions.h"

namespace orvane::launcher {

// Runs one launch: finds the container's folders from startup's own file, its
// jars, a Java runtime, starts the Java runtime detached in the container's
// home with its standard streams on /dev/null, and writes the launch log (the
// command it runs) for every start, and for a stop with -echo. Nothing is reported to the caller;
// what went wrong (no jars, no Java runtime, one that cannot be run) goes into the launch log, with
// or without -echo, and a log that cannot be written does not stop the launch. Does nothing unless
// a start or a stop is asked for.
void launchServer(const LaunchOptions& options);

} // namespace orvane::launcher
