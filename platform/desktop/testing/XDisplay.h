#pragma once

// A private X display for tests: Xvfb on a display number it picks itself
// (-displayfd), with openbox as its window manager, and x11_window clients
// driven line by line. Windows are activated with xdotool, as a person's
// click would through the window manager. Only clients with its cookie reach
// it: the display sets XAUTHORITY for this process and its children to a
// file only this user can read.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/random.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <vestrel/testing/Eventually.h>
#include <vestrel/testing/TempFolder.h>
#include <xcb/xcb.h>

namespace orvane::platform::desktop::testing {

// A child started with this environment plus DISPLAY, its standard input
// and output optionally piped.
class Child {
public:
    Child() = default;
    Child(const std::vector<std::string>& argv, const std::string& display, bool piped,
          int keepFd = -1) {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::strncmp(*e, "DISPLAY=", 8) != 0) {
                env.emplace_back(*e);
            }
        }
        if (!display.empty()) {
            env.push_back("DISPLAY=" + display);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        int in[2] = {-1, -1}, out[2] = {-1, -1};
        if (piped) {
            if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
                throw std::runtime_error("pipe");
            }
            posix_spawn_file_actions_adddup2(&actions, in[0], 0);
            posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        }
        if (keepFd >= 0) {
            // dup2 onto itself clears close-on-exec in the child.
            posix_spawn_file_actions_adddup2(&actions, keepFd, keepFd);
        }
        std::vector<char*> args, envp;
        for (const auto& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        for (const auto& e : env) {
            envp.push_back(const_cast<char*>(e.c_str()));
        }
        envp.push_back(nullptr);
        const int error = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (piped) {
            ::close(in[0]);
            ::close(out[1]);
            in_ = in[1];
            out_ = ::fdopen(out[0], "r");
        }
        if (error != 0) {
            pid_ = 0;
            throw std::runtime_error("cannot start " + argv[0]);
        }
    }
    Child(Child&& other) noexcept { *this = std::move(other); }
    Child& operator=(Child&& other) noexcept {
        std::swap(pid_, other.pid_);
        std::swap(in_, other.in_);
        std::swap(out_, other.out_);
        return *this;
    }
    ~Child() { stop(); }

    pid_t pid() const { return pid_; }
    // The exit code once it ended (-1 for a signal).
    int wait() {
        int status = 0;
        if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_) {
            return -1;
        }
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void stop() {
        if (in_ >= 0) {
            ::close(in_);
            in_ = -1;
        }
        if (out_ != nullptr) {
            std::fclose(out_);
            out_ = nullptr;
        }
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            wait();
        }
    }
    // Writes a line and reads the answer line.
    std::string ask(const std::string& line) {
        const std::string text = line + "\n";
        if (::write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            return "error write";
        }
        char buffer[512];
        if (std::fgets(buffer, sizeof(buffer), out_) == nullptr) {
            return "error eof";
        }
        std::string answer(buffer);
        if (!answer.empty() && answer.back() == '\n') {
            answer.pop_back();
        }
        return answer;
    }

private:
    pid_t pid_ = 0;
    int in_ = -1;
    FILE* out_ = nullptr;
};

// The display's window manager: openbox, or none, where a test plays the
// part itself.
enum class WindowManager { openbox, none };

class XDisplay {
public:
    explicit XDisplay(WindowManager manager = WindowManager::openbox) {
        writeAuthority();
        ::setenv("XAUTHORITY", authority().c_str(), 1);
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe");
        }
        server_ = Child({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0",
                         "1024x768x24", "-nolisten", "tcp", "-auth", authority()},
                        "", false, pipeFds[1]);
        ::close(pipeFds[1]);
        std::string number;
        char c = 0;
        while (::read(pipeFds[0], &c, 1) == 1 && c != '\n') {
            number.push_back(c);
        }
        ::close(pipeFds[0]);
        if (number.empty()) {
            throw std::runtime_error("Xvfb gave no display");
        }
        name_ = ":" + number;
        if (manager == WindowManager::none) {
            return;
        }
        windowManager_ = Child({"openbox", "--sm-disable"}, name_, false);
        if (!waitForWindowManager()) {
            throw std::runtime_error("openbox did not come up");
        }
    }
    ~XDisplay() {
        windowManager_.stop();
        server_.stop();
    }

    const std::string& name() const { return name_; }
    // The file of its cookie (XAUTHORITY).
    std::string authority() const { return (authorityFolder_.path() / "Xauthority").string(); }

    // Activates the window through the window manager, and returns once it
    // is the active one.
    bool activate(std::uint32_t window) const {
        Child tool({"xdotool", "windowactivate", "--sync", std::to_string(window)}, name_, false);
        return tool.wait() == 0;
    }

    // A client of this display driven by lines (tools/x11-window).
    Child client(const std::string& program) const { return Child({program}, name_, true); }

private:
    // One entry for any display (family "wild", no address, no number): the
    // server takes every cookie of its file, clients match it whatever the
    // display number Xvfb picks.
    void writeAuthority() const {
        unsigned char cookie[16];
        if (::getrandom(cookie, sizeof(cookie), 0) != static_cast<ssize_t>(sizeof(cookie))) {
            throw std::runtime_error("no random cookie");
        }
        std::string entry;
        const auto field = [&entry](std::string_view bytes) {
            entry.push_back(static_cast<char>(bytes.size() >> 8));
            entry.push_back(static_cast<char>(bytes.size() & 0xFF));
            entry.append(bytes);
        };
        entry.append("\xFF\xFF", 2);
        field("");
        field("");
        field("MIT-MAGIC-COOKIE-1");
        field(std::string_view(reinterpret_cast<const char*>(cookie), sizeof(cookie)));
        const int fd = ::open(authority().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        const bool written = fd >= 0 && ::write(fd, entry.data(), entry.size()) ==
                                            static_cast<ssize_t>(entry.size());
        if (fd >= 0) {
            ::close(fd);
        }
        if (!written) {
            throw std::runtime_error("cannot write the display's cookie");
        }
    }

    static xcb_atom_t atom(xcb_connection_t* c, const char* name) {
        auto* reply = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply != nullptr ? reply->atom : XCB_NONE;
        std::free(reply);
        return value;
    }
    static std::vector<xcb_window_t> windowList(xcb_connection_t* c, xcb_window_t root,
                                                xcb_atom_t property) {
        auto* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, property, XCB_ATOM_WINDOW, 0, 1024), nullptr);
        std::vector<xcb_window_t> windows;
        if (reply != nullptr && reply->format == 32) {
            const auto* values = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
            windows.assign(values, values + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return windows;
    }

    // Waits until openbox manages windows: it announces itself on the root
    // window before it has taken over, so a probe window is mapped (again,
    // while the first ones go unnoticed) until the client list shows it.
    bool waitForWindowManager() const {
        xcb_connection_t* c = xcb_connect(name_.c_str(), nullptr);
        bool ready = false;
        if (xcb_connection_has_error(c) == 0) {
            xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
            const xcb_atom_t clients = atom(c, "_NET_CLIENT_LIST");
            xcb_window_t probe = 0;
            const auto mapProbe = [&] {
                if (probe != 0) {
                    xcb_destroy_window(c, probe);
                }
                probe = xcb_generate_id(c);
                xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 10, 10, 0,
                                  XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
                xcb_map_window(c, probe);
                xcb_flush(c);
            };
            const auto listed = [&] {
                const auto windows = windowList(c, screen->root, clients);
                return std::find(windows.begin(), windows.end(), probe) != windows.end();
            };
            const vestrel::testing::Rest rest{std::chrono::milliseconds(20)};
            int round = 0;
            mapProbe();
            ready = vestrel::testing::eventually(listed, std::chrono::seconds(30), [&] {
                rest();
                if (++round % 25 == 0) {
                    mapProbe();
                }
            });
            xcb_destroy_window(c, probe);
            // Gone from the list again before any test looks at it.
            if (ready) {
                vestrel::testing::eventually([&] { return !listed(); }, std::chrono::seconds(30),
                                             rest);
            }
        }
        xcb_disconnect(c);
        return ready;
    }

    vestrel::testing::TempFolder authorityFolder_;
    Child server_;
    Child windowManager_;
    std::string name_;
};

// Runs xdotool on the display with these arguments. Its pointer moves and
// button presses go through the X server's test extension, as a person's
// do, so the window manager sees them as it sees the user's. True when it
// succeeded.
inline bool xdotool(const std::string& display, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    Child tool(argv, display, false);
    return tool.wait() == 0;
}

// The window id in an "ok ID" answer, or 0.
inline std::uint32_t windowIn(const std::string& answer) {
    return answer.rfind("ok ", 0) == 0 ? static_cast<std::uint32_t>(std::stoul(answer.substr(3)))
                                       : 0;
}

} // namespace orvane::platform::desktop::testing
