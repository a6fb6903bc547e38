#pragma once

// Fixtures shared by the message-layer tests: a private runtime folder per
// test, a peer process driven through pipes, and waits that always have a
// deadline.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <orvane/platform/runtime/UniqueFd.h>
#include <orvane/platform/winmsg/MessageLoop.h>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>
#include <vestrel/testing/ScopedVariable.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::platform::winmsg::testing {

using namespace std::chrono_literals;

inline constexpr auto kDeadline = 20s;

// A fresh folder right below /tmp whatever TMPDIR says, so that socket paths
// inside it fit their limit; removed at the end.
class TempFolder : public vestrel::testing::TempFolder {
public:
    TempFolder() : vestrel::testing::TempFolder("/tmp") {}
};

// Points ORVANE_RUNTIME_DIR at a new private folder for one test.
class RuntimeScope {
public:
    RuntimeScope();
    const std::string& folder() const { return folder_; }

private:
    TempFolder temp_;
    std::string folder_;
    vestrel::testing::ScopedVariable variable_;
};

// winmsg_peer run as a child: its stdout is read line by line, closing its
// stdin ends `serve`.
class PeerProcess {
public:
    // `keepFd` stays open in the child (for the idle signal); `environment`
    // is added to this process's own variables, replacing any of the same name.
    static std::unique_ptr<PeerProcess>
    start(const std::vector<std::string>& args, int keepFd = -1,
          const std::vector<std::pair<std::string, std::string>>& environment = {});
    ~PeerProcess();

    std::optional<std::string> readLine(std::chrono::milliseconds timeout = kDeadline);
    // Reads lines until one starts with `prefix`; empty on timeout or EOF.
    std::optional<std::string> readLineStartingWith(const std::string& prefix);
    // The handle from the "READY <hwnd>" line.
    Hwnd waitReady();
    void writeLine(const std::string& line);
    void closeStdin();
    void kill();
    // Exit code, or empty when it did not end in time.
    std::optional<int> wait(std::chrono::milliseconds timeout = kDeadline);
    pid_t pid() const { return pid_; }

    PeerProcess(pid_t pid, int in, int out) : pid_(pid), in_(in), out_(out) {}

private:
    pid_t pid_;
    UniqueFd in_;
    UniqueFd out_;
    std::string buffered_;
    bool reaped_ = false;
};

// Runs one peer command to its end and returns its output line.
std::optional<std::string> runPeer(const std::vector<std::string>& args);

// Dispatches the loop's messages until `done` holds or the deadline passes.
bool pumpUntil(MessageLoop& loop, const std::function<bool()>& done,
               std::chrono::milliseconds timeout = kDeadline);

// A collector window: records every message it receives.
struct Recorded {
    Hwnd hwnd;
    Uint message;
    WParam wParam;
    LParam lParam;
    std::uint32_t kind;
    std::vector<std::byte> data;
    bool sent;
};
WindowProc recordInto(std::vector<Recorded>& log, LResult result = 0);

std::vector<std::byte> bytesOf(std::u16string_view text);

} // namespace orvane::platform::winmsg::testing
