// A child for the process tests: each mode shows one behaviour the parent
// must observe. Modes that wait block in pause() until a signal ends them.

#include "orvane/platform/runtime/ReadinessSignal.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <string>
#include <unistd.h>
#include <vector>

using orvane::platform::ReadinessSignal;

namespace {

[[noreturn]] void waitForSignal() {
    for (;;) {
        ::pause();
    }
}

std::string linkTarget(const std::string& path) {
    std::error_code error;
    auto target = std::filesystem::read_symlink(path, error);
    return error ? std::string("closed") : target.string();
}

// Writes what the parent set up: folder, streams, inherited descriptors and
// the named variables.
int report(int argc, char** argv) {
    // Listed before the report file is opened, which takes a descriptor too.
    std::vector<int> inherited;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        int fd = std::stoi(entry.path().filename().string());
        // The directory listing itself holds one descriptor while it runs.
        if (fd > 2 && linkTarget(entry.path().string()).rfind("/proc/", 0) != 0) {
            inherited.push_back(fd);
        }
    }
    std::ofstream out(argv[2]);
    out << "cwd=" << std::filesystem::current_path().string() << "\n";
    out << "session=" << (::getsid(0) == ::getpid() ? "own" : "starter's") << "\n";
    for (int stream = 0; stream < 3; ++stream) {
        out << "stream" << stream << "=" << linkTarget("/proc/self/fd/" + std::to_string(stream))
            << "\n";
    }
    for (int fd : inherited) {
        out << "fd=" << fd << "\n";
    }
    out << "readiness=" << (ReadinessSignal::ofProcess().pending() ? "pending" : "none") << "\n";
    for (int i = 3; i < argc; ++i) {
        const char* value = std::getenv(argv[i]);
        out << "env:" << argv[i] << "=" << (value ? value : "<unset>") << "\n";
    }
    return 0;
}

// Tells a waiting parent, through a FIFO, which process and session this is.
int announce(const char* fifo) {
    int fd = ::open(fifo, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return 1;
    }
    std::string line = std::to_string(::getpid()) + " " + std::to_string(::getppid()) + " " +
                       std::to_string(::getsid(0)) + "\n";
    bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    return written ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    std::string mode = argv[1];
    if (mode == "report" && argc > 2) {
        return report(argc, argv);
    }
    ReadinessSignal& readiness = ReadinessSignal::ofProcess();
    if (mode == "exit" && argc > 2) {
        return std::atoi(argv[2]);
    }
    if (mode == "idle") {
        readiness.signal();
        waitForSignal();
    }
    if (mode == "idle-then-exit") {
        readiness.signal();
        return 0;
    }
    if (mode == "never-idle") {
        waitForSignal();
    }
    if (mode == "close-and-wait") {
        readiness.withdraw();
        waitForSignal();
    }
    if (mode == "ignore-term") {
        ::signal(SIGTERM, SIG_IGN);
        readiness.signal();
        waitForSignal();
    }
    if (mode == "write" && argc > 4) {
        // TEXT written COUNT times on standard output, then exit CODE.
        std::string text = argv[2];
        for (int i = std::atoi(argv[3]); i > 0; --i) {
            if (::write(STDOUT_FILENO, text.data(), text.size()) < 0) {
                return 3;
            }
        }
        return std::atoi(argv[4]);
    }
    if (mode == "announce" && argc > 2) {
        return announce(argv[2]);
    }
    return 2;
}
