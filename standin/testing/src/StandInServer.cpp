#include "orvane/standin/StandInServer.h"

#include "orvane/platform/runtime/RuntimeFolder.h"
#include "orvane/platform/runtime/UniqueFd.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <orvane/platform/http/ServerSecret.h>
#include <orvane/platform/http/ServerSocket.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvane::standin {
namespace {

constexpr const char* kReadyPrefix = "orvane-standin ready port=";

using Clock = std::chrono::steady_clock;

int millisLeft(Clock::time_point deadline) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

using platform::UniqueFd;

// Waits until the child has ended or the deadline passed; true when it was reaped.
bool reapBefore(pid_t pid, Clock::time_point deadline) {
    UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (pidfd.get() >= 0) {
        pollfd p{pidfd.get(), POLLIN, 0};
        while (::poll(&p, 1, millisLeft(deadline)) < 0 && errno == EINTR) {
        }
    }
    int status = 0;
    pid_t r;
    while ((r = ::waitpid(pid, &status, pidfd.get() >= 0 ? WNOHANG : 0)) < 0 && errno == EINTR) {
    }
    return r == pid;
}

} // namespace

std::string StandInServer::jarPath() {
    return ORVANE_STANDIN_JAR;
}

std::string StandInServer::javaPath() {
    return ORVANE_JAVA_EXECUTABLE;
}

std::string StandInServer::serverLibraryPath() {
    return ORVANE_SERVER_HOME "/lib";
}

std::string StandInServer::fixtureUrl() {
    const char* file = std::getenv("ORVANE_STANDIN_URL_FILE");
    if (file == nullptr || *file == '\0') {
        return {};
    }
    std::ifstream in(file);
    std::string url;
    std::getline(in, url);
    return url;
}

StandInServer::StandInServer(StandInOptions options) : options_(std::move(options)) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("stand-in: pipe failed: " + std::string(std::strerror(errno)));
    }
    UniqueFd readEnd(fds[0]);
    UniqueFd writeEnd(fds[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
    std::vector<std::string> args = command();
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    int rc = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        pid_ = -1;
        throw std::runtime_error("stand-in: cannot start " + args[0] + ": " + std::strerror(rc));
    }
    writeEnd.reset();
    try {
        waitForReady(readEnd.get());
        secretFile_ = platform::http::serverSecretFile(platform::runtimeFolderPath(),
                                                       static_cast<std::uint16_t>(port_));
        socketFile_ = platform::http::serverSocketFile(platform::runtimeFolderPath(),
                                                       static_cast<std::uint16_t>(port_));
    } catch (...) {
        stop();
        throw;
    }
}

StandInServer::~StandInServer() {
    stop();
}

std::string StandInServer::url() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/XMLRPC/RPC";
}

bool StandInServer::shareServerWith(const std::filesystem::path& runtimeFolder) const {
    if (!platform::ensurePrivateFolder(runtimeFolder)) {
        return false;
    }
    const auto link =
        platform::http::serverSocketFile(runtimeFolder, static_cast<std::uint16_t>(port_));
    std::error_code error;
    std::filesystem::remove(link, error);
    std::filesystem::create_symlink(socketFile_, link, error);
    return !error;
}

std::vector<std::string> StandInServer::command() const {
    std::vector<std::string> args{javaPath()};
    if (options_.launcherRuntime) {
        // launcher/src/JavaParameters.cpp's, which this layer cannot include.
        args.insert(args.end(), {"-Xmx64m", "-Xms8m", "-XX:-ShrinkHeapInSteps", "-XX:+UseSerialGC",
                                 "-XX:+ExitOnOutOfMemoryError"});
    } else {
        args.insert(args.end(), {"-Xmx128m", "-XX:+UseSerialGC", "-XX:TieredStopAtLevel=1"});
    }
    if (!options_.javaLibraryPath.empty()) {
        args.push_back("-Djava.library.path=" + options_.javaLibraryPath);
    }
    args.insert(args.end(), {"-jar", jarPath(), "--port=" + std::to_string(options_.port),
                             "--delivery=" + options_.delivery, "--mail=" + options_.mail});
    if (options_.testControl) {
        args.push_back("--test-control");
    }
    if (!options_.fixtureFile.empty()) {
        args.push_back("--fixture=" + options_.fixtureFile);
    }
    if (!options_.dataFolder.empty()) {
        args.push_back("--data=" + options_.dataFolder);
    }
    return args;
}

// Reads the child's output until its ready line names the port.
void StandInServer::waitForReady(int fd) {
    const auto deadline = Clock::now() + options_.startTimeout;
    std::string output;
    constexpr std::size_t kMaxOutput = 64 * 1024;
    while (output.size() < kMaxOutput) {
        std::size_t at = output.find(kReadyPrefix);
        std::size_t end = at == std::string::npos ? at : output.find('\n', at);
        if (end != std::string::npos) {
            port_ = std::atoi(output.c_str() + at + std::strlen(kReadyPrefix));
            if (port_ > 0) {
                return;
            }
            break;
        }
        pollfd p{fd, POLLIN, 0};
        int ready = ::poll(&p, 1, millisLeft(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            throw std::runtime_error("stand-in: no ready line before the start timeout");
        }
        char buffer[512];
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            throw std::runtime_error("stand-in: ended before it was ready: " + output);
        }
        output.append(buffer, static_cast<std::size_t>(n));
    }
    throw std::runtime_error("stand-in: unexpected output: " + output);
}

void StandInServer::stop() {
    if (pid_ <= 0) {
        return;
    }
    ::kill(pid_, SIGTERM);
    if (!reapBefore(pid_, Clock::now() + options_.stopTimeout)) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = -1;
}

} // namespace orvane::standin
