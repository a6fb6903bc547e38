#pragma once

// The watcher's only link to the data server: an observer of the hub that
// turns the events meant for the server into its calls, and keeps the
// server running. It connects when it is made and starts the server through
// the launcher when that fails; it tests the server's liveness after events,
// reconnects and restarts it when it died (at most 2 starts in 120 s, then
// it gives up for good), and stops it at the end unless the main program
// still runs, waiting until it has ended. A server it has lost is tried
// again on its own, at growing intervals of at most a few seconds, until it
// answers: no broadcast or event is needed for the bridge to report again.
// Once connected it follows the server's process (a pidfd the program's loop
// waits on): a server that ends is noticed at once, the files it published
// for clients are removed before anyone else can take its port, and a new
// one is started, after a pause that grows while the server keeps ending.

#include "orvane/watcher/EventHookCode.h"
#include "orvane/watcher/EventHookManager.h"
#include "orvane/watcher/EventHookMsg.h"
#include "orvane/watcher/EventHookObserver.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <orvane/platform/runtime/UniqueFd.h>
#include <orvane/rpc/VovavAroziRPCProxy.h>
#include <string>
#include <string_view>
#include <vestrel/Ref.h>

namespace orvane::watcher {

// What the bridge needs of its surroundings.
struct ServerBridgeEnvironment {
    // Runs the server launcher with "-start" or "-stop" without waiting for
    // it; false when it could not be started.
    std::function<bool(std::string_view option)> launch;
    // A tick count in milliseconds; intervals are unsigned differences.
    std::function<std::uint32_t()> ticks;
    // Whether the main program's window exists.
    std::function<bool()> mainProgramRunning;
    // The server's XML-RPC URL; empty: the default endpoint.
    std::string serverUrl;
    // Called once "-stop" was launched: waits until the server has ended
    // (and ends it when it takes too long), so that nothing of it outlives
    // the watcher.
    std::function<void()> awaitServerEnd;
    // Asks for ServerBridge::retry() after the given milliseconds, in place
    // of any call asked for before; unset, the bridge waits for events and
    // the ready broadcast alone.
    std::function<void(std::uint32_t delay)> scheduleRetry;
    // The running server's process, when one can be told; unset, the bridge
    // follows no process and notices a lost server by its calls alone.
    std::function<std::optional<pid_t>()> findServer;
    // The port the server published for its clients, if any.
    std::function<std::optional<std::uint16_t>()> publishedPort;
    // Removes the port file and secret a server left for the port.
    std::function<void(std::uint16_t port)> removeServerFiles;
    // One line for the program's log (its standard error).
    std::function<void(const std::string& line)> say;
};

// The launcher in the server home beside the program folder:
// <folder>/server-home/bin/startup, run in its bin folder.
std::filesystem::path startupProgramIn(const std::filesystem::path& programFolder);
std::function<bool(std::string_view)> startupLauncher(const std::filesystem::path& startup);
// Milliseconds of the monotonic clock, cut to 32 bits.
std::uint32_t tickCount();

class ServerBridge : public EventHookObserver {
public:
    static constexpr std::uint32_t kCheckInterval = 10'000;
    static constexpr std::uint32_t kStartWindow = 120'000;
    static constexpr int kStartsPerWindow = 2;
    // Waits between the tries of a lost server: doubled after each, up to
    // the longest.
    static constexpr std::uint32_t kFirstRetry = 500;
    static constexpr std::uint32_t kLongestRetry = 4'000;
    // A server started this long ago that still does not answer did not
    // come up: the tries start another (within the start limit).
    static constexpr std::uint32_t kStartPatience = 30'000;
    // A server that ended this soon after the last one did keeps ending: its
    // next start waits, first for a second, doubled each time, up to a
    // minute.
    static constexpr std::uint32_t kEndMemory = 120'000;
    static constexpr std::uint32_t kFirstEndPause = 1'000;
    static constexpr std::uint32_t kLongestEndPause = 60'000;

    ServerBridge(EventHookManager* hub, ServerBridgeEnvironment environment);
    ~ServerBridge() override;
    ServerBridge(const ServerBridge&) = delete;
    ServerBridge& operator=(const ServerBridge&) = delete;

    void onEvent(const EventHookMsg* message) override;
    // Tries a lost server again: connected, the bridge handles events again;
    // otherwise the next try is asked for.
    void retry();

    vestrel::BaseError* connect();
    bool startServer();
    void stopServer(bool force);
    // The program is ending: a server that ends from now on is not started
    // again.
    void prepareToEnd() { ending_ = true; }

    // Readable once the followed server's process has ended; -1 while none
    // is followed. A new descriptor comes with a new generation.
    int serverEndFd() const { return followed_.get(); }
    std::uint64_t followGeneration() const { return followGeneration_; }
    // The followed server's process has ended.
    void serverEnded();

    bool isReady() const { return ready_; }
    bool isConnected() const { return connected_; }
    bool hasStartFailed() const { return startFailed_; }
    BaseNoun* currentNoun() const { return current_.get(); }

private:
    vestrel::BaseError* handle(const EventHookMsg& message);
    vestrel::BaseError* modifyFile(const char16_t* oldPath, const char16_t* newPath);
    vestrel::BaseError* trashFile(const char16_t* path);
    vestrel::BaseError* addFile(const char16_t* path);
    vestrel::BaseError* clearActive();
    vestrel::BaseError* setActiveFileByName(const char16_t* name);
    vestrel::BaseError* setActiveFileByPath(const char16_t* path);
    vestrel::BaseError* setActiveFileRecord(const EventHookMsg& message);
    vestrel::BaseError* setActiveMessage(const EventHookMsg& message);
    vestrel::BaseError* setActivePerson(const char16_t* name);
    vestrel::BaseError* relateFiles(const char16_t* first, const char16_t* second,
                                    EventHookCode code);
    vestrel::BaseError* setActive(BaseNoun* noun);
    void checkLiveness();
    void lost();
    bool mayStart() const;
    void followServer();
    void restartServer();
    void say(const std::string& line) const;
    std::uint32_t now() const { return environment_.ticks(); }

    EventHookManager* hub_;
    ServerBridgeEnvironment environment_;
    vestrel::Ref<VovavAroziRPCProxy> proxy_;
    vestrel::Ref<BaseNoun> current_;
    std::uint32_t lastCheck_ = 0;
    std::uint32_t startWindow_ = 0;
    int startCount_ = 0;
    std::uint32_t lastStart_ = 0;
    std::uint32_t retryDelay_ = 0; // 0: no try asked for
    platform::UniqueFd followed_;
    pid_t followedPid_ = 0;
    std::uint64_t followGeneration_ = 0;
    std::uint32_t lastEnd_ = 0;
    std::uint32_t endPause_ = 0;
    bool ended_ = false;      // a server ended before: lastEnd_ holds
    bool restartDue_ = false; // a start waits for restartAt_
    std::uint32_t restartAt_ = 0;
    bool ending_ = false;
    bool startFailed_ = false;
    bool ready_ = false;
    bool connected_ = false;
};

// Removes blanks, tabs and line breaks and keeps the first 255 characters.
std::u16string stripTopic(std::u16string_view topic);

} // namespace orvane::watcher
