#include "orvane/launcher/JavaParameters.h"

#include <utility>

namespace orvane::launcher {

namespace {

constexpr int maxHeapMegabytes = 64;
// The heap starts small and may shrink back to what is in use after a
// gathering or large calls grew it: a runtime on a machine with much memory
// would otherwise start with the whole of it and never give it back.
constexpr int initialHeapMegabytes = 8;
constexpr const char* shrinkAtOnce = "-XX:-ShrinkHeapInSteps";
// The serial collector's bookkeeping for a heap this small is a fraction of a
// megabyte; the default collector's is tens of megabytes of the server's
// resident memory, which a large mailbox's gathering needs.
constexpr const char* serialCollector = "-XX:+UseSerialGC";
constexpr const char* exitOnOutOfMemory = "-XX:+ExitOnOutOfMemoryError";
// The runtime maps the archive when it matches the runtime and the class
// path, and otherwise runs without it and writes it anew when it ends.
constexpr const char* autoCreateArchive = "-XX:+AutoCreateSharedArchive";

// An idle server's runtime wakes only when there is work: by default it
// looks four times a second whether idle monitors need freeing and once a
// second for tables to clean, which outweighs everything the idle server
// does itself. It also frees idle monitors once a minute however few are in
// use, which wakes its monitor and VM threads some ten times; every five
// minutes is often enough for the few an idle server leaves.
constexpr const char* diagnosticOptions = "-XX:+UnlockDiagnosticVMOptions";
constexpr const char* rareDeflationChecks = "-XX:AsyncDeflationInterval=60000";
constexpr const char* rareGuaranteedDeflation = "-XX:GuaranteedAsyncDeflationInterval=300000";
constexpr const char* rareCleanupChecks = "-XX:ServiceThreadCleanupInterval=60000";
// The release whose runtime knows the cleanup interval (checked; earlier
// releases may, and are left their default).
constexpr int cleanupIntervalRelease = 25;
// What the runtime says of its class archive (classes it leaves out when it
// writes one, an archive of another runtime it does not use) is no fault of
// the server's, and buried what the server's runtime output is kept for.
constexpr const char* quietArchive = "-Xlog:cds*=off";
constexpr int minimumRelease = 17;

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

} // namespace

JavaParameters JavaParameters::buildJavaParameters(const Input& input) {
    JavaParameters p;
    const std::string heap = "-Xmx" + std::to_string(maxHeapMegabytes) + "m";
    const std::string initialHeap = "-Xms" + std::to_string(initialHeapMegabytes) + "m";
    p.add({heap, initialHeap, shrinkAtOnce, serialCollector},
          heap + " " + initialHeap + " " + shrinkAtOnce + " " + serialCollector);
    // A server out of heap may live on with no thread left to answer; ended, it is restarted by
    // the watcher's liveness check instead.
    p.add({exitOnOutOfMemory}, std::string(" ") + exitOnOutOfMemory);
    if (!input.stop && !input.classArchive.empty()) {
        p.add({"-XX:SharedArchiveFile=" + input.classArchive, autoCreateArchive, quietArchive},
              " -XX:SharedArchiveFile=" + quoted(input.classArchive) + " " + autoCreateArchive +
                  " " + quietArchive);
    }
    if (!input.stop && input.runtimeRelease >= minimumRelease) {
        p.add({diagnosticOptions, rareDeflationChecks, rareGuaranteedDeflation},
              std::string(" ") + diagnosticOptions + " " + rareDeflationChecks + " " +
                  rareGuaranteedDeflation);
        if (input.runtimeRelease >= cleanupIntervalRelease) {
            p.add({rareCleanupChecks}, std::string(" ") + rareCleanupChecks);
        }
    }
    if (!input.classPath.empty()) {
        p.add({"-cp", input.classPath}, " -cp " + quoted(input.classPath));
    }
    if (!input.home.empty()) {
        p.add({"-Dtomcat.home=" + input.home}, " -Dtomcat.home=" + quoted(input.home));
    }
    const std::string altLogging = input.stop ? "-Daltlogging=0" : "-Daltlogging=1";
    p.add({altLogging}, " " + altLogging);
    if (!input.lib.empty()) {
        p.add({"-Djava.library.path=" + input.lib}, " -Djava.library.path=" + quoted(input.lib));
    }
    p.add({containerMainClass}, std::string(" ") + containerMainClass);
    if (input.stop) {
        p.add({"-stop"}, " -stop");
    }
    return p;
}

void JavaParameters::add(std::vector<std::string> arguments, const std::string& text) {
    for (auto& argument : arguments) {
        arguments_.push_back(std::move(argument));
    }
    text_ += text;
}

} // namespace orvane::launcher
