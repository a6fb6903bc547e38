#include "PeerWindow.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orvane::launcher::testing {

namespace {

std::vector<std::string>
mergedEnvironment(const std::vector<std::pair<std::string, std::string>>& added) {
    std::vector<std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        bool replaced = false;
        for (const auto& [name, value] : added) {
            replaced = replaced || text.compare(0, name.size() + 1, name + "=") == 0;
        }
        if (!replaced) {
            merged.push_back(text);
        }
    }
    for (const auto& [name, value] : added) {
        merged.push_back(name + "=" + value);
    }
    return merged;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& text : texts) {
        result.push_back(text.data());
    }
    result.push_back(nullptr);
    return result;
}

} // namespace

PeerWindow::PeerWindow(const std::string& peer, const std::string& className,
                       const std::vector<std::pair<std::string, std::string>>& environment,
                       std::chrono::milliseconds deadline) {
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make the peer's pipes");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<std::string> arguments{peer, "serve", "--class", className, "--register", "orvane"};
    auto argv = pointers(arguments);
    auto variables = mergedEnvironment(environment);
    auto envp = pointers(variables);
    const int error =
        ::posix_spawn(&pid_, peer.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
    if (error != 0) {
        pid_ = -1;
        throw std::runtime_error(std::string("cannot start the peer: ") + std::strerror(error));
    }
    const auto ready = nextLine(deadline);
    if (!ready || ready->rfind("READY ", 0) != 0) {
        throw std::runtime_error("the peer did not open its window: " + ready.value_or(buffer_));
    }
    hwnd_ = static_cast<std::uint32_t>(std::stoul(ready->substr(6)));
}

PeerWindow::~PeerWindow() {
    if (input_ >= 0) {
        ::close(input_);
    }
    if (output_ >= 0) {
        ::close(output_);
    }
    if (pid_ <= 0) {
        return;
    }
    // The peer ends when its input closes; one that does not is killed.
    const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    pollfd exited{ended, POLLIN, 0};
    if (ended < 0 || ::poll(&exited, 1, 10000) <= 0) {
        ::kill(pid_, SIGKILL);
    }
    if (ended >= 0) {
        ::close(ended);
    }
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

std::optional<std::string> PeerWindow::nextLine(std::chrono::milliseconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        if (const auto end = buffer_.find('\n'); end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        pollfd readable{output_, POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return std::nullopt;
        }
        char chunk[4096];
        const ssize_t n = ::read(output_, chunk, sizeof(chunk));
        if (n <= 0) {
            return std::nullopt;
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

} // namespace orvane::launcher::testing
