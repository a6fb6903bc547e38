#pragma once

// Runs the stand-in data server for C++ tests.
//
// Two ways to reach a server:
//  - StandInServer: starts a private server (java -jar orvane-standin.jar) on
//    a free loopback port (or the options' own) in its constructor and stops it in its destructor.
//    Good for tests that change server state; test control ("StandIn.*"
//    methods) is on unless the options say otherwise.
//  - StandInServer::fixtureUrl(): the server of the ctest fixture "standin",
//    shared by every test that requires that fixture. The fixture writes the
//    URL, one line "http://127.0.0.1:<port>/XMLRPC/RPC", to the file named by
//    the environment variable ORVANE_STANDIN_URL_FILE; standin/cmake/
//    StandInFixture.cmake shows how a test executable asks for the fixture
//    and that variable. The shared server has test control on, but tests
//    running at the same time share it: do not reset it or script faults on it.

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orvane::standin {

struct StandInOptions {
    // The loopback port to serve on; 0: a free one.
    int port = 0;
    bool testControl = true;
    // A seed file: a recorded "StandIn.reset" call whose parameter is the seed struct.
    std::string fixtureFile;
    // "record" (signals are only written to the call log) or "jni" (Flarepost
    // and Glintcall, loaded from javaLibraryPath; falls back to record).
    std::string delivery = "record";
    std::string javaLibraryPath;
    // Who gathers the e-mail agent's mail: "scripted" (the seed's scripted
    // task) or "mailweir" (the user's mail stores, crawled through the mail
    // agent's native library, which javaLibraryPath must hold; the stores
    // come from the mail profile settings under the child's XDG_CONFIG_HOME).
    std::string mail = "scripted";
    // The folder of the server's database (kept when the server stops), or
    // empty: everything in memory.
    std::string dataFolder;
    // The Java runtime's flags: false gives the tests' quick-starting ones (a
    // larger heap, the first compiler only); true the ones the launcher
    // starts the user's server with, for benchmarks of the system as it runs.
    bool launcherRuntime = false;
    // Only turns a hang into a failure: the Java runtime takes a quarter of
    // a minute to come up beside a moderate load, and longer when builds
    // run beside the suite.
    std::chrono::milliseconds startTimeout{120000};
    std::chrono::milliseconds stopTimeout{10000};
};

class StandInServer {
public:
    // Starts the server and waits for its ready line; throws std::runtime_error
    // when it does not come up within the start timeout.
    explicit StandInServer(StandInOptions options = {});
    // Shuts the server down (SIGTERM, then SIGKILL after the stop timeout) and reaps it.
    ~StandInServer();

    StandInServer(const StandInServer&) = delete;
    StandInServer& operator=(const StandInServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>/XMLRPC/RPC"
    std::string url() const;
    pid_t pid() const { return pid_; }
    // The file its clients read its secret from: in the runtime folder of
    // the environment it was started in.
    const std::filesystem::path& secretFile() const { return secretFile_; }
    // The socket its own user's programs call it on: in the runtime folder
    // of the environment it was started in.
    const std::filesystem::path& socketFile() const { return socketFile_; }
    // Lets clients that run with another runtime folder reach the server:
    // a link to its socket there. False when it cannot be made.
    bool shareServerWith(const std::filesystem::path& runtimeFolder) const;

    // The shared fixture's URL, or an empty string when ORVANE_STANDIN_URL_FILE
    // is unset or its file can't be read.
    static std::string fixtureUrl();

    static std::string jarPath();
    static std::string javaPath();
    // The server home's library folder, where the native libraries lie.
    static std::string serverLibraryPath();

private:
    std::vector<std::string> command() const;
    void waitForReady(int fd);
    void stop();

    StandInOptions options_;
    pid_t pid_ = -1;
    int port_ = 0;
    std::filesystem::path secretFile_;
    std::filesystem::path socketFile_;
};

} // namespace orvane::standin
