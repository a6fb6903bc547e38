// From a window's activation on the X server to the setActiveNoun call that
// the real orvhelper sends for its document reaching the data server, beside
// the raw X event's arrival at another client in the same run. The server is
// the stand-in behind a relay on the server's socket that notes when each
// call's bytes arrive; windows are real X clients on Xvfb with openbox.

#include "XDisplay.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <orvane/platform/http/ServerSocket.h>
#include <orvane/platform/process/Process.h>
#include <orvane/standin/StandInServer.h>
#include <poll.h>
#include <random>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vestrel/testing/TempFolder.h>
#include <xcb/xcb.h>

namespace orvane::watcher {
namespace {

namespace fs = std::filesystem;
namespace http = platform::http;
namespace process = platform::process;
namespace x11 = platform::desktop::testing;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Moments at which something was seen, waited for in order.
class Moments {
public:
    void note() {
        std::lock_guard lock(mutex_);
        seen_.push_back(Clock::now());
        changed_.notify_all();
    }
    // The moment of the count-th note (from 1), waiting at most timeout.
    std::optional<Clock::time_point> await(std::size_t count, Clock::duration timeout) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, timeout, [&] { return seen_.size() >= count; })) {
            return std::nullopt;
        }
        return seen_[count - 1];
    }
    std::size_t count() {
        std::lock_guard lock(mutex_);
        return seen_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Clock::time_point> seen_;
};

// A relay to the server's socket that notes each setActiveNoun call as its
// first bytes arrive. It is known by a port of its own, which it holds, and
// listens on the socket of that port once start() names the runtime folder.
class CallRelay {
public:
    CallRelay(int serverPort, fs::path serverSocket)
        : serverPort_(serverPort), serverSocket_(std::move(serverSocket)) {
        held_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(held_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::getsockname(held_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::system_error(errno, std::generic_category(), "relay port");
        }
        port_ = ntohs(address.sin_port);
    }
    void start(const fs::path& runtime) {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address =
            addressOf(http::serverSocketFile(runtime, static_cast<std::uint16_t>(port_)));
        if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(listener_, 16) != 0) {
            throw std::system_error(errno, std::generic_category(), "relay socket");
        }
        accepting_ = std::thread([this] { acceptLoop(); });
    }
    ~CallRelay() {
        stop_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        if (accepting_.joinable()) {
            accepting_.join();
        }
        for (auto& pump : pumps_) {
            pump.join();
        }
        ::close(listener_);
        ::close(held_);
    }
    int port() const { return port_; }
    Moments calls;

private:
    void acceptLoop() {
        while (!stop_) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                return;
            }
            pumps_.emplace_back([this, client] { pump(client); });
        }
    }
    static sockaddr_un addressOf(const fs::path& file) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, file.c_str(), sizeof(address.sun_path) - 1);
        return address;
    }
    void pump(int client) {
        const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = addressOf(serverSocket_);
        if (::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
            pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            char buffer[65536];
            while (!stop_ && ::poll(fds, 2, 200) >= 0) {
                for (int i = 0; i < 2; ++i) {
                    if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                        continue;
                    }
                    const ssize_t got = ::read(fds[i].fd, buffer, sizeof(buffer));
                    if (got <= 0) {
                        stop(client, server);
                        return;
                    }
                    std::string bytes(buffer, static_cast<std::size_t>(got));
                    if (i == 0) {
                        if (bytes.find("setActiveNoun") != std::string::npos) {
                            calls.note();
                        }
                        // The server answers only requests addressed to it.
                        const std::string relayed = "Host: 127.0.0.1:" + std::to_string(port_);
                        if (const auto at = bytes.find(relayed); at != std::string::npos) {
                            bytes.replace(at, relayed.size(),
                                          "Host: 127.0.0.1:" + std::to_string(serverPort_));
                        }
                    }
                    (void)::write(fds[1 - i].fd, bytes.data(), bytes.size());
                }
            }
        }
        stop(client, server);
    }
    static void stop(int client, int server) {
        ::close(client);
        ::close(server);
    }

    int serverPort_;
    fs::path serverSocket_;
    int held_ = -1;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread accepting_;
    std::vector<std::thread> pumps_;
};

// Another X client that notes each change of the active window.
class ActiveWindowEvents {
public:
    explicit ActiveWindowEvents(const std::string& display) {
        c_ = xcb_connect(display.c_str(), nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c_, screen->root, XCB_CW_EVENT_MASK, &mask);
        const char name[] = "_NET_ACTIVE_WINDOW";
        auto* reply =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, sizeof(name) - 1, name), nullptr);
        atom_ = reply != nullptr ? reply->atom : 0;
        std::free(reply);
        xcb_flush(c_);
        reading_ = std::thread([this] {
            while (xcb_generic_event_t* event = xcb_wait_for_event(c_)) {
                if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                    reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == atom_) {
                    changes.note();
                }
                std::free(event);
            }
        });
    }
    ~ActiveWindowEvents() {
        // The reader is woken by the socket's end and has left the
        // connection before it is freed: xcb_disconnect under a thread
        // that waits on the same connection writes into freed memory.
        ::shutdown(xcb_get_file_descriptor(c_), SHUT_RDWR);
        reading_.join();
        xcb_disconnect(c_);
    }
    Moments changes;

private:
    xcb_connection_t* c_ = nullptr;
    xcb_atom_t atom_ = 0;
    std::thread reading_;
};

double percentile(std::vector<double> values, double share) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(share * values.size()))];
}

// The real orvhelper with its window hooks on Xvfb with openbox, the
// stand-in behind the relay as its server, and two document windows of one
// program, each with its file open.
struct DisplayRig {
    DisplayRig() {
        fs::copy_file(ORVHELPER_PROGRAM, program);
        fs::copy_file(ORV_WINDOWS_LIBRARY, folder.path() / "libOrvWindows.so");
        fs::create_directories(folder.path() / "server-home" / "bin");
        const fs::path startup = folder.path() / "server-home" / "bin" / "startup";
        std::ofstream(startup) << "#!/bin/sh\nexit 0\n";
        fs::permissions(startup, fs::perms::owner_all);
        for (const auto* name : {"runtime", "home/Documents", "data", "config"}) {
            fs::create_directories(folder.path() / name);
        }
        fs::permissions(folder.path() / "runtime", fs::perms::owner_all);
        // orvhelper calls the socket of the relay's port.
        relay.start(folder.path() / "runtime");
        const fs::path plan = folder.path() / "home" / "Documents" / "Plan.odt";
        const fs::path notes = folder.path() / "home" / "Documents" / "Budget.odt";
        std::ofstream(plan) << "x";
        std::ofstream(notes) << "x";

        process::SpawnOptions spawn;
        spawn.environment = {{"ORVANE_RUNTIME_DIR", (folder.path() / "runtime").string()},
                             {"HOME", (folder.path() / "home").string()},
                             {"XDG_DATA_HOME", (folder.path() / "data").string()},
                             {"XDG_CONFIG_HOME", (folder.path() / "config").string()},
                             {"ORVANE_STANDIN_PORT", std::to_string(relay.port())},
                             {"DISPLAY", display.name()}};
        spawn.readinessSignal = true;
        spawn.standardOutput = process::Stream::null;
        started = !process::Process::spawn(program, {}, spawn, watcher) &&
                  watcher.waitUntilIdle(30s) == process::IdleResult::idle;
        if (!started) {
            return;
        }
        events = std::make_unique<ActiveWindowEvents>(display.name());
        programs.ask("open " + plan.string());
        programs.ask("open " + notes.string());
        windows[0] = x11::windowIn(
            programs.ask("window plan libreoffice-writer Plan.odt - LibreOffice Writer"));
        windows[1] = x11::windowIn(
            programs.ask("window budget libreoffice-writer Budget.odt - LibreOffice Writer"));
    }
    ~DisplayRig() {
        if (started) {
            watcher.terminate();
        }
    }

    x11::XDisplay display;
    standin::StandInServer server{[] {
        standin::StandInOptions options;
        options.testControl = false;
        return options;
    }()};
    CallRelay relay{server.port(), server.socketFile()};
    vestrel::testing::TempFolder folder{"/tmp"};
    fs::path program = folder.path() / "orvhelper";
    process::Process watcher;
    bool started = false;
    std::unique_ptr<ActiveWindowEvents> events;
    x11::Child programs = display.client(X11_WINDOW_PROGRAM);
    std::uint32_t windows[2] = {};
};

// Two document windows of one program, activated in turn after gaps drawn
// at random (a fixed seed, so runs compare) between 10 ms and 1.5 s: a
// person's switching, quick and calm. Each iteration's time is from the
// activation request (xdotool) to the call at the server. Counters, in ms:
// from the X server's announcement of the new active window to the call at
// the server (the watcher's share: median, 95th percentile, max), and the
// floor, from the request to the announcement reaching another client.
void BM_ActivationToSetActiveNoun(benchmark::State& state) {
    DisplayRig rig;
    if (!rig.started) {
        state.SkipWithError("orvhelper did not start");
        return;
    }
    std::mt19937 random(48);
    std::uniform_int_distribution<int> gapMs(10, 1500);
    std::vector<double> watcherShare, xShare;
    std::size_t round = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(gapMs(random)));
        const std::size_t callsBefore = rig.relay.calls.count();
        const std::size_t changesBefore = rig.events->changes.count();
        const auto start = Clock::now();
        rig.display.activate(rig.windows[round++ % 2]);
        const auto call = rig.relay.calls.await(callsBefore + 1, 10s);
        const auto change = rig.events->changes.await(changesBefore + 1, 10s);
        if (!call || !change) {
            state.SkipWithError("no setActiveNoun after an activation");
            break;
        }
        const auto ms = [](Clock::duration d) {
            return std::chrono::duration<double, std::milli>(d).count();
        };
        state.SetIterationTime(ms(*call - start) / 1000.0);
        watcherShare.push_back(ms(*call - *change));
        xShare.push_back(ms(*change - start));
    }
    state.counters["x_to_server_median_ms"] = percentile(watcherShare, 0.5);
    state.counters["x_to_server_p95_ms"] = percentile(watcherShare, 0.95);
    state.counters["x_to_server_max_ms"] = percentile(watcherShare, 1.0);
    state.counters["floor_request_to_x_median_ms"] = percentile(xShare, 0.5);
    state.counters["floor_request_to_x_p95_ms"] = percentile(xShare, 0.95);
}
BENCHMARK(BM_ActivationToSetActiveNoun)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60)
    ->UseManualTime();

// The CPU time (user and system, from /proc/PID/stat) orvhelper spends over
// a minute of a desktop left alone: it follows the display, a document
// window is active and announced, and nothing changes. Counters: the
// milliseconds of CPU in the minute and that as a share of one core.
void BM_IdleCpuOnADisplay(benchmark::State& state) {
    DisplayRig rig;
    if (!rig.started) {
        state.SkipWithError("orvhelper did not start");
        return;
    }
    rig.display.activate(rig.windows[0]);
    if (!rig.relay.calls.await(1, 30s)) {
        state.SkipWithError("no setActiveNoun after an activation");
        return;
    }
    // The display's second idle report after the activation.
    std::this_thread::sleep_for(2s);
    const auto cpuTicks = [&] {
        std::ifstream stat("/proc/" + std::to_string(rig.watcher.id()) + "/stat");
        std::string line;
        std::getline(stat, line);
        // The fields after the command's closing parenthesis, from the state (3rd).
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::string field;
        long long ticks = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14 || i == 15) {
                ticks += std::stoll(field);
            }
        }
        return ticks;
    };
    constexpr auto kIdle = 60s;
    double cpuMs = 0;
    for (auto _ : state) {
        const long long before = cpuTicks();
        std::this_thread::sleep_for(kIdle);
        cpuMs = 1000.0 * static_cast<double>(cpuTicks() - before) /
                static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    state.counters["cpu_ms"] = cpuMs;
    state.counters["cpu_percent"] =
        100.0 * cpuMs / static_cast<double>(std::chrono::milliseconds(kIdle).count());
}
BENCHMARK(BM_IdleCpuOnADisplay)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace
} // namespace orvane::watcher

BENCHMARK_MAIN();
