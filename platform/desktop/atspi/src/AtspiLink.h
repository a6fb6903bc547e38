#pragma once

// The bus reader's one connection to the accessibility bus, shared by the
// readers of dialogs and of file managers, browsers and desktops: the one
// GLib main context every call waits on, the process behind each program's
// connection, and the programs left alone for a while because a reading of
// them ran over its budget or went unanswered.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <gio/gio.h>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace orvane::platform::desktop::atspi {

class Budget;
class Calls;

class Link {
public:
    using Log = std::function<void(std::string_view)>;
    using Clock = std::chrono::steady_clock;

    // Takes a reference of the connection.
    Link(GDBusConnection* connection, Log log);
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    GDBusConnection* connection() const { return connection_; }
    GMainContext* context() const { return context_; }
    // Held while a call waits on the context: one caller at a time.
    std::mutex& waiting() { return waiting_; }

    // The connection of the process's program on the bus; empty when it has
    // none. The bus's registry lists the programs in one answer; the
    // process behind a connection never changes, so each is asked once.
    std::string programOf(std::uint32_t process, const Calls& calls);

    // While quiet, no program of the bus is asked to announce anything:
    // PCManFM's desktop, once any program was asked to, ends at the next
    // icon it builds, for the rest of its life.
    void keepQuiet(bool on) { quiet_ = on; }
    bool quiet() const { return quiet_; }

    bool isLeftAlone(const std::string& program);
    // The same of the program of a process whose program is known.
    bool isProcessLeftAlone(std::uint32_t process);
    // After a reading of the program: one that described more than any
    // window holds leaves it alone for kLeftAloneFor at once; one that ran
    // out of calls or time, or went unanswered, does on the kStrikes-th such reading
    // in a row, for kFirstPause, twice as long each time again until a
    // reading keeps its budget, kLeftAloneFor at most (a loaded machine may
    // hold up a sound program for a while, which must not lose its dialogs
    // for long). A search that went further than the reading before, to
    // go on at the next, is no such reading. The log hears it once per
    // program.
    void judge(const std::string& program, std::uint32_t process, const Budget& budget,
               bool further = false);

private:
    GDBusConnection* connection_;
    GMainContext* context_;
    Log log_;
    std::mutex waiting_;
    std::mutex mutex_;
    std::map<std::string, std::uint32_t> processes_;
    std::map<std::string, Clock::time_point> leftAlone_;
    struct Strikes {
        int count = 0;
        std::chrono::milliseconds pause{0};
    };
    std::map<std::string, Strikes> strikes_;
    std::set<std::uint32_t> said_;
    std::atomic<bool> quiet_{false};
};

} // namespace orvane::platform::desktop::atspi
