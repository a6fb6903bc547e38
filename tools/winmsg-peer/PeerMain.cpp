// winmsg_peer: another process for tests of the message layer. `serve`
// prints "READY <hwnd>" and then one line per message that arrives; the
// other verbs deliver one thing and print its outcome. Every line is flushed
// at once, because a test reads them through a pipe.

#include "PeerCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <orvane/platform/winmsg/MessageLoop.h>
#include <orvane/platform/winmsg/Messaging.h>
#include <orvane/platform/winmsg/RegisteredMessages.h>
#include <poll.h>
#include <unistd.h>

namespace {

using namespace orvane::platform::winmsg;
using orvane::tools::PeerCommand;
using orvane::tools::toHex;

int failed(int error) {
    std::printf("ERROR %d %s\n", error, std::strerror(error));
    std::fflush(stdout);
    return 1;
}

// Blocks until the test writes a line to our stdin (true) or closes it.
bool waitForALine() {
    char c = 0;
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n == 1 && c == '\n') {
            return true;
        }
        if (n == 0 || (n < 0 && errno != EINTR)) {
            return false;
        }
    }
}

// Long blocks are cut, so a line never fills the pipe while the sender waits.
std::string shortHex(std::span<const std::byte> bytes) {
    constexpr std::size_t kShown = 64;
    if (bytes.size() <= kShown) {
        return toHex(bytes);
    }
    return toHex(bytes.first(kShown)) + "...(" + std::to_string(bytes.size()) + ")";
}

LResult printMessage(const Message& m) {
    if (m.message == WM_COPYDATA) {
        std::printf("COPYDATA %u %u %llu %s\n", m.hwnd, m.kind,
                    static_cast<unsigned long long>(m.wParam), shortHex(m.data).c_str());
        std::fflush(stdout);
        return static_cast<LResult>(m.data.size());
    }
    std::printf("%s %u %u %llu %lld\n", m.sent ? "SEND" : "POST", m.hwnd, m.message,
                static_cast<unsigned long long>(m.wParam), static_cast<long long>(m.lParam));
    std::fflush(stdout);
    return static_cast<LResult>(m.wParam) + m.lParam;
}

int serve(const PeerCommand& command) {
    for (const auto& name : command.registerNames) {
        if (registerWindowMessage(name) == 0) {
            return failed(EINVAL);
        }
    }
    auto loop = MessageLoop::create();
    if (!loop) {
        return failed(loop.error);
    }
    MessageLoop& messages = *loop.value;
    auto window = messages.createWindow(command.className, [&](const Message& m) -> LResult {
        const LResult result = printMessage(m);
        if (command.hangOn && m.message == *command.hangOn) {
            std::printf("HANGING\n");
            std::fflush(stdout);
            if (!waitForALine()) {
                messages.postQuitMessage(0);
            }
        }
        return result;
    });
    if (!window) {
        return failed(window.error);
    }
    messages.setThreadMessageHandler([](const Message& m) {
        std::printf("THREAD %u %llu %lld %s\n", m.message,
                    static_cast<unsigned long long>(m.wParam), static_cast<long long>(m.lParam),
                    shortHex(m.data).c_str());
        std::fflush(stdout);
    });
    std::printf("READY %u\n", window.value.hwnd());
    std::fflush(stdout);
    // The loop's descriptor sits next to stdin, as it would in an epoll loop.
    pollfd fds[2] = {{messages.fd(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    while (messages.processPending()) {
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
            return failed(errno);
        }
        if ((fds[1].revents & (POLLIN | POLLHUP)) != 0) {
            char buffer[64];
            if (::read(STDIN_FILENO, buffer, sizeof(buffer)) <= 0) {
                break;
            }
        }
    }
    return 0;
}

int resolveTarget(const PeerCommand& command, Hwnd& target) {
    target = command.to.value_or(0);
    if (target == 0 && !command.className.empty()) {
        target = findWindow(command.className);
    }
    return target == 0 ? ENOENT : 0;
}

int printResult(const Result<LResult>& result) {
    if (!result) {
        return failed(result.error);
    }
    std::printf("RESULT %lld\n", static_cast<long long>(result.value));
    std::fflush(stdout);
    return 0;
}

int deliver(const PeerCommand& command) {
    if (command.verb == "broadcast") {
        const auto reached = broadcastPost(command.message, command.wParam, command.lParam);
        if (!reached) {
            return failed(reached.error);
        }
        std::printf("REACHED %d\n", reached.value);
        std::fflush(stdout);
        return 0;
    }
    Hwnd target = 0;
    if (int error = resolveTarget(command, target); error != 0) {
        return failed(error);
    }
    if (command.verb == "send") {
        return printResult(sendMessage(target, command.message, command.wParam, command.lParam,
                                       command.timeoutMs));
    }
    if (command.verb == "copydata") {
        return printResult(
            sendCopyData(target, command.wParam, command.kind, command.bytes, command.timeoutMs));
    }
    if (command.verb == "thread") {
        const Status status = postThreadMessage(target, command.message, command.wParam,
                                                command.lParam, command.bytes);
        return status ? (std::puts("OK"), std::fflush(stdout), 0) : failed(status.error);
    }
    for (unsigned i = 0; i < command.count; ++i) {
        const Status status =
            postMessage(target, command.message, command.wParam + i, command.lParam);
        if (!status) {
            return failed(status.error);
        }
    }
    std::puts("OK");
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto command = PeerCommand::parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!command) {
        std::fprintf(stderr, "winmsg_peer: %s\n", error.c_str());
        return 2;
    }
    return command->verb == "serve" ? serve(*command) : deliver(*command);
}
