#include "orvane/launcher/ServerLauncher.h"

#include "orvane/launcher/ClassArchive.h"
#include "orvane/launcher/JavaParameters.h"
#include "orvane/launcher/JavaRuntime.h"
#include "orvane/launcher/LaunchLog.h"
#include "orvane/launcher/ServerLayout.h"

#include <chrono>
#include <fcntl.h>
#include <optional>
#include <orvane/platform/process/Process.h>
#include <orvane/platform/process/ProgramLocation.h>
#include <orvane/platform/process/ServerProcess.h>
#include <orvane/platform/runtime/UniqueFd.h>
#include <orvane/platform/runtime/UserFolders.h>
#include <string>
#include <utility>
#include <vector>
#include <vestrel/DateTime.h>
#include <vestrel/TextEncoding.h>

namespace orvane::launcher {

namespace {

namespace process = orvane::platform::process;

// The folder of startup's own program file; nothing when its path cannot be
// read.
std::optional<std::string> getModuleDirectory() {
    const auto programPath = process::ownProgramPath();
    if (!programPath) {
        return std::nullopt;
    }
    return cutBeforeLastComponent(programPath->string());
}

// From this feature release on, a runtime keeps a class-data archive up to
// date by itself: the server's classes come mapped from the archive its last
// run wrote, not read from the jars and checked anew, which takes about a
// third less processor time to the bound port.
constexpr int selfUpdatingArchiveRelease = 19;

// The jar outside lib/ that the server's jar names in its manifest: the
// runtime checks it as it checks those on the class path.
#ifdef ORVANE_SERVER_MANIFEST_JAR
constexpr const char* serverManifestJar = ORVANE_SERVER_MANIFEST_JAR;
#else
constexpr const char* serverManifestJar = "";
#endif

// The archive for a start on this runtime, in the user's cache folder; none
// for a stop, for an older runtime or when the folder is not the user's own.
std::string classArchiveFor(std::optional<int> release, bool stop,
                            const std::vector<std::string>& classPath) {
    if (stop || !release || *release < selfUpdatingArchiveRelease) {
        return {};
    }
    const auto cache = platform::userCacheFolder();
    auto archive = classArchiveIn(cache.string());
    if (archive.empty() || !platform::ensurePrivateFolderAndParents(cache)) {
        return {};
    }
    removeDamagedClassArchive(archive);
    removeClassArchiveOfOtherJars(archive, classPathFacts(classPath));
    return archive;
}

// How long a start waits for a stop that is ending the running server: a
// restart runs the two side by side.
constexpr std::chrono::seconds kStopEndingWait{60};

// Whether a process holds the lock of the user's store, which a server takes
// for its whole life: a start now finds it running and starts none (or
// waits for a stop that is ending it). Only looked at, never taken, so a
// server starting meanwhile is not kept from it.
bool serverHoldsStore() {
    const auto lock = platform::userDataFolder() / "standin.lock";
    const platform::UniqueFd fd(
        ::open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    return fd.get() >= 0 && ::fcntl(fd.get(), F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

// The user's state folder, made private when missing; empty when it cannot
// be used, and then no launch log is written.
std::string launchLogFolder() {
    const auto state = platform::userStateFolder();
    return platform::ensurePrivateFolderAndParents(state) ? state.string() : std::string();
}

// Starts the Java runtime, its own output to outputFile (none when empty);
// the problem that kept it from starting, if any.
std::optional<std::string> startJava(const ServerLayout& layout, const std::string& javaProgram,
                                     const std::optional<std::string>& program,
                                     const JavaParameters& parameters,
                                     const std::string& outputFile, int heldLock,
                                     bool namesServer) {
    if (!program) {
        return "no Java runtime found: none is registered and there is no \"" + javaProgram +
               "\" on PATH";
    }
    process::SpawnOptions options;
    options.workingFolder = layout.home;
    options.standardInput = process::Stream::null;
    const auto output = outputFile.empty() ? process::Stream::null : process::Stream::file;
    options.standardOutput = output;
    options.standardError = output;
    options.outputFile = outputFile;
    // Each thread that allocates gets an arena of its own by default, and a
    // gathering's reader threads leave theirs full of freed pages the
    // server never uses again. Two arenas made the threads that parse
    // messages side by side and the crawl queue on each other's locks;
    // eight held more at once than the server may take: four.
    options.environment.emplace_back("MALLOC_ARENA_MAX", "4");
    // Once a large block (a message with attachments) is freed, the C
    // library raises the size from which blocks get pages of their own to
    // it, so the next ones come from the arenas instead and leave them
    // holding those pages amid what lasts; a fixed threshold keeps large
    // blocks apart and gives their pages back as they are freed.
    options.environment.emplace_back("MALLOC_MMAP_THRESHOLD_", "131072");
    // The runtime holds the start lock (or a stop's mark) for its whole
    // life, and the start lock's file names it for whoever follows the
    // server.
    options.handedDescriptor = heldLock;
    pid_t started = -1;
    if (const auto error =
            process::startDetached(*program, parameters.arguments(), options, &started)) {
        return "cannot run " + *program + ": " + error.message();
    }
    if (heldLock >= 0 && namesServer) {
        (void)process::nameServerProcess(heldLock, started);
    }
    return std::nullopt;
}

} // namespace

void launchServer(const LaunchOptions& options) {
    if (!options.launches()) {
        return;
    }
    const auto programFolder = getModuleDirectory();
    if (!programFolder) {
        return;
    }
    const auto layout = ServerLayout::getServerHome(*programFolder);
    const auto pathListLib = layout.libForPathLists();
    const auto jars = listJarFiles(layout.lib);
    std::vector<std::string> jarPaths;
    for (const auto& jar : jars) {
        jarPaths.push_back(layout.lib + "/" + jar);
    }
    if (*serverManifestJar != '\0') {
        jarPaths.emplace_back(serverManifestJar);
    }
    const auto javaHome = vestrel::toNarrow(findJavaHome(), vestrel::kEncodingUtf8);
    const auto javaProgram = chooseJavaProgram(javaHome);
    const auto program = resolveJavaProgram(javaProgram);
    const auto release = program ? runtimeFeatureRelease(*program) : std::nullopt;
    const auto parameters = JavaParameters::buildJavaParameters({
        .classPath = buildClassPath(pathListLib, jars),
        .home = layout.home,
        .lib = pathListLib,
        .classArchive = classArchiveFor(release, options.stop, jarPaths),
        .stop = options.stop,
        .runtimeRelease = release.value_or(0),
    });
    // Whether a server runs is decided by the start lock, taken before the
    // runtime is spawned: a start racing another one (or a running server)
    // leaves at once and touches none of its files.
    vestrel::DateTime now;
    now.setToNow();
    // A stop is marked from before its runtime runs until that ends, so a
    // start right after it waits for it rather than take the server it
    // ends for one that runs on.
    platform::UniqueFd heldLock;
    if (options.stop) {
        heldLock = process::takeServerStopMark();
    } else if (options.start) {
        bool busy = false;
        heldLock = process::takeServerStartLockAfterStop(kStopEndingWait, &busy);
        if (busy) {
            const auto running = process::runningServerProcess();
            writeLaunchLog(
                launchLogFolder(),
                launchProblemsText(
                    now, {},
                    {"a server of this user runs or is starting" +
                     (running ? " (process " + std::to_string(*running) + ")" : std::string()) +
                     "; this start starts none"}));
            return;
        }
    }
    // A start always says what it runs, so whoever wonders why no server
    // came finds the command; a stop only when asked to (-echo).
    const bool logsCommand = options.echo || options.start;
    const std::string echoText =
        logsCommand ? launchLogText(now, javaProgram, parameters.text()) : std::string();

    std::vector<std::string> problems;
    if (jars.empty()) {
        problems.push_back("no jar files in " + layout.lib + ", so the server cannot start");
    }
    // What the runtime says of a server that ends or never starts is kept
    // for the user; a stop's runtime has nothing to tell.
    const std::string output =
        options.stop ? std::string() : beginServerOutput(launchLogFolder(), serverHoldsStore());
    if (auto problem = startJava(layout, javaProgram, program, parameters, output,
                                 heldLock ? heldLock.get() : -1, options.start)) {
        problems.push_back(std::move(*problem));
    }
    // The log is written after the start so that it can say whether Java ran;
    // the runtime it started does not read it.
    if (!problems.empty()) {
        writeLaunchLog(launchLogFolder(), launchProblemsText(now, echoText, problems));
    } else if (logsCommand) {
        writeLaunchLog(launchLogFolder(), echoText);
    }
}

} // namespace orvane::launcher
