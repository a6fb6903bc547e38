#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace orvane::launcher::testing {

// The message layer's test peer serving one top-level window of another
// process; it prints a line for every message that reaches the window.
class PeerWindow {
public:
    // Starts `peer serve --class className --register orvane` with the
    // variables added to this process's environment and waits for its window.
    PeerWindow(const std::string& peer, const std::string& className,
               const std::vector<std::pair<std::string, std::string>>& environment,
               std::chrono::milliseconds deadline);
    // Closes the peer's input, which ends it, and reaps it.
    ~PeerWindow();
    PeerWindow(const PeerWindow&) = delete;
    PeerWindow& operator=(const PeerWindow&) = delete;

    std::uint32_t hwnd() const { return hwnd_; }

    // The next line the peer printed; nothing when none came by the deadline
    // or the peer ended.
    std::optional<std::string> nextLine(std::chrono::milliseconds deadline);

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string buffer_;
    std::uint32_t hwnd_ = 0;
};

} // namespace orvane::launcher::testing
