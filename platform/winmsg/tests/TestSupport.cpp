#include "TestSupport.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <orvane/platform/runtime/Deadline.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvane::platform::winmsg::testing {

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

RuntimeScope::RuntimeScope()
    : folder_(temp_.path().string() + "/rt"), variable_("ORVANE_RUNTIME_DIR", folder_.c_str()) {}

std::unique_ptr<PeerProcess>
PeerProcess::start(const std::vector<std::string>& args, int keepFd,
                   const std::vector<std::pair<std::string, std::string>>& environment) {
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        return nullptr;
    }
    std::vector<std::string> argv{WINMSG_PEER_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    auto raw = pointers(argv);
    auto variables = mergedEnvironment(environment);
    auto envp = pointers(variables);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        if (keepFd >= 0) {
            ::fcntl(keepFd, F_SETFD, 0);
        }
        ::execve(raw[0], raw.data(), envp.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    if (pid < 0) {
        ::close(in[1]);
        ::close(out[0]);
        return nullptr;
    }
    return std::make_unique<PeerProcess>(pid, in[1], out[0]);
}

PeerProcess::~PeerProcess() {
    closeStdin();
    if (!wait(5s)) {
        kill();
    }
}

std::optional<std::string> PeerProcess::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto newline = buffered_.find('\n');
        if (newline != std::string::npos) {
            std::string line = buffered_.substr(0, newline);
            buffered_.erase(0, newline + 1);
            return line;
        }
        pollfd p{out_.get(), POLLIN, 0};
        const int ready = ::poll(&p, 1, millisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return std::nullopt;
        }
        char chunk[4096];
        const ssize_t n = ::read(out_.get(), chunk, sizeof(chunk));
        if (n <= 0) {
            return std::nullopt;
        }
        buffered_.append(chunk, static_cast<std::size_t>(n));
    }
}

std::optional<std::string> PeerProcess::readLineStartingWith(const std::string& prefix) {
    while (auto line = readLine()) {
        if (line->starts_with(prefix)) {
            return line;
        }
    }
    return std::nullopt;
}

Hwnd PeerProcess::waitReady() {
    const auto line = readLineStartingWith("READY ");
    return line ? static_cast<Hwnd>(std::stoul(line->substr(6))) : 0;
}

void PeerProcess::writeLine(const std::string& line) {
    const std::string text = line + "\n";
    if (in_) {
        [[maybe_unused]] auto written = ::write(in_.get(), text.data(), text.size());
    }
}

void PeerProcess::closeStdin() {
    in_.reset();
}

void PeerProcess::kill() {
    if (reaped_) {
        return;
    }
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    reaped_ = true;
}

std::optional<int> PeerProcess::wait(std::chrono::milliseconds timeout) {
    if (reaped_) {
        return 0;
    }
    // A pidfd becomes readable when the child ends, so the wait needs no polling.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (pidfd >= 0) {
        pollfd p{pidfd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(timeout.count()));
        ::close(pidfd);
        if (ready <= 0) {
            return std::nullopt;
        }
    }
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) {
        return std::nullopt;
    }
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::optional<std::string> runPeer(const std::vector<std::string>& args) {
    auto peer = PeerProcess::start(args);
    if (!peer) {
        return std::nullopt;
    }
    auto line = peer->readLine();
    peer->wait();
    return line;
}

bool pumpUntil(MessageLoop& loop, const std::function<bool()>& done,
               std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Message message;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        if (loop.peekMessage(message)) {
            loop.dispatch(message);
            continue;
        }
        if (done()) {
            return true;
        }
        pollfd p{loop.fd(), POLLIN, 0};
        if (::poll(&p, 1, millisecondsUntil(deadline)) == 0) {
            return done();
        }
    }
    return true;
}

WindowProc recordInto(std::vector<Recorded>& log, LResult result) {
    return [&log, result](const Message& m) {
        log.push_back({m.hwnd, m.message, m.wParam, m.lParam, m.kind,
                       std::vector<std::byte>(m.data.begin(), m.data.end()), m.sent});
        return result;
    };
}

std::vector<std::byte> bytesOf(std::u16string_view text) {
    std::vector<std::byte> bytes;
    for (const char16_t c : text) {
        bytes.push_back(static_cast<std::byte>(c & 0xff));
        bytes.push_back(static_cast<std::byte>(c >> 8));
    }
    return bytes;
}

} // namespace orvane::platform::winmsg::testing
