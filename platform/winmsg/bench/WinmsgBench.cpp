// Message layer between two processes, next to plain AF_UNIX datagrams
// measured in the same run: post throughput and send round trips.
//
// A forked child serves one window ("OrvaneBenchSink") and echoes raw
// datagrams on a socket pair; the benchmarks run in the parent, which ends
// the child when they are done: a datagram socket pair never reports a
// hang-up to the child, so closing the parent's end would not end it.

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <orvane/platform/winmsg/MessageLoop.h>
#include <orvane/platform/winmsg/Messaging.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace orvane::platform::winmsg;

constexpr Uint kCount = WM_USER + 1;
constexpr Uint kEcho = WM_USER + 2;
constexpr std::size_t kRawSize = 56; // the size of a message header
constexpr char kPing = 'P';

Hwnd sink = 0;
int rawSocket = -1;

// Child: the sink window, and the raw echo on the same poll.
[[noreturn]] void serveChild(int raw, int ready) {
    auto loop = MessageLoop::create();
    if (!loop) {
        ::_exit(1);
    }
    auto window = loop.value->createWindow("OrvaneBenchSink", [](const Message& m) -> LResult {
        return m.message == kEcho ? static_cast<LResult>(m.wParam) : 0;
    });
    if (!window) {
        ::_exit(1);
    }
    const char one = 1;
    [[maybe_unused]] auto written = ::write(ready, &one, 1);
    ::close(ready);
    pollfd fds[2] = {{loop.value->fd(), POLLIN, 0}, {raw, POLLIN, 0}};
    char buffer[kRawSize];
    for (;;) {
        loop.value->processPending();
        if (::poll(fds, 2, -1) < 0) {
            continue;
        }
        if ((fds[1].revents & POLLIN) == 0) {
            continue;
        }
        const ssize_t n = ::recv(raw, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (n > 0 && buffer[0] == kPing) {
            [[maybe_unused]] auto sent = ::send(raw, buffer, static_cast<std::size_t>(n), 0);
        }
    }
}

void rawPingPong() {
    char buffer[kRawSize] = {kPing};
    if (::send(rawSocket, buffer, sizeof(buffer), 0) < 0 ||
        ::recv(rawSocket, buffer, sizeof(buffer), 0) <= 0) {
        std::abort();
    }
}

// A round trip after a batch of posts proves the sink has taken them all.
void BM_PostThroughput(benchmark::State& state) {
    for (auto _ : state) {
        if (!postMessage(sink, kCount, 0, 0)) {
            state.SkipWithError("post failed");
            break;
        }
    }
    if (!sendMessage(sink, kEcho, 0, 0)) {
        state.SkipWithError("sink lost");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostThroughput);

void BM_RawDatagramThroughput(benchmark::State& state) {
    char buffer[kRawSize] = {'x'};
    for (auto _ : state) {
        if (::send(rawSocket, buffer, sizeof(buffer), 0) < 0) {
            state.SkipWithError("send failed");
            break;
        }
    }
    rawPingPong();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawDatagramThroughput);

void BM_SendRoundTrip(benchmark::State& state) {
    WParam i = 0;
    for (auto _ : state) {
        const auto result = sendMessage(sink, kEcho, ++i, 0);
        if (!result || result.value != static_cast<LResult>(i)) {
            state.SkipWithError("send failed");
            break;
        }
    }
}
BENCHMARK(BM_SendRoundTrip);

void BM_RawPingPong(benchmark::State& state) {
    for (auto _ : state) {
        rawPingPong();
    }
}
BENCHMARK(BM_RawPingPong);

} // namespace

int main(int argc, char** argv) {
    char folder[] = "/tmp/owm-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        return 1;
    }
    ::setenv("ORVANE_RUNTIME_DIR", (std::string(folder) + "/rt").c_str(), 1);
    int pair[2];
    int ready[2];
    if (::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, pair) != 0 || ::pipe(ready) != 0) {
        return 1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pair[0]);
        ::close(ready[0]);
        serveChild(pair[1], ready[1]);
    }
    ::close(pair[1]);
    ::close(ready[1]);
    rawSocket = pair[0];
    char byte = 0;
    const bool served =
        ::read(ready[0], &byte, 1) == 1 && (sink = findWindow("OrvaneBenchSink")) != 0;
    if (served) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    ::close(rawSocket);
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return served ? 0 : 1;
}
