#include "AtspiLink.h"

#include "AtspiCalls.h"

namespace orvane::platform::desktop::atspi {

namespace {

// The programs a reading looks among for a process's own.
constexpr std::size_t kMaxPrograms = 512;

} // namespace

Link::Link(GDBusConnection* connection, Log log)
    : connection_(connection), context_(g_main_context_new()), log_(std::move(log)) {
    g_object_ref(connection_);
}

Link::~Link() {
    g_object_unref(connection_);
    g_main_context_unref(context_);
}

std::string Link::programOf(std::uint32_t process, const Calls& calls) {
    {
        std::lock_guard lock(mutex_);
        for (const auto& [program, owner] : processes_) {
            if (owner == process) {
                return program;
            }
        }
    }
    const auto programs =
        Calls::objectsIn(calls.call({"org.a11y.atspi.Registry", kRootPath}, kAccessible,
                                    "GetChildren", nullptr, "(a(so))"),
                         kMaxPrograms);
    std::string found;
    std::set<std::string> listed;
    for (const auto& program : programs) {
        listed.insert(program.bus);
        std::uint32_t owner = 0;
        {
            std::lock_guard lock(mutex_);
            if (const auto it = processes_.find(program.bus); it != processes_.end()) {
                owner = it->second;
            }
        }
        if (owner == 0 && g_dbus_is_unique_name(program.bus.c_str())) {
            const auto reply = calls.call({"org.freedesktop.DBus", "/org/freedesktop/DBus"},
                                          "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                                          g_variant_new("(s)", program.bus.c_str()), "(u)");
            if (!reply) {
                continue;
            }
            g_variant_get(reply.get(), "(u)", &owner);
            std::lock_guard lock(mutex_);
            processes_[program.bus] = owner;
        }
        if (owner == process && found.empty()) {
            found = program.bus;
        }
    }
    // Programs gone from the bus are forgotten (a connection's unique name
    // is never given again).
    if (!programs.empty() && !calls.budget().spent()) {
        std::lock_guard lock(mutex_);
        const auto gone = [&](const auto& entry) { return listed.count(entry.first) == 0; };
        std::erase_if(processes_, gone);
        std::erase_if(strikes_, gone);
    }
    return found;
}

bool Link::isLeftAlone(const std::string& program) {
    std::lock_guard lock(mutex_);
    const auto it = leftAlone_.find(program);
    if (it == leftAlone_.end()) {
        return false;
    }
    if (Clock::now() < it->second) {
        return true;
    }
    leftAlone_.erase(it);
    return false;
}

bool Link::isProcessLeftAlone(std::uint32_t process) {
    std::string known;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [program, owner] : processes_) {
            if (owner == process) {
                known = program;
                break;
            }
        }
    }
    return !known.empty() && isLeftAlone(known);
}

void Link::judge(const std::string& program, std::uint32_t process, const Budget& budget,
                 bool further) {
    std::chrono::milliseconds pause{0};
    bool say = false;
    {
        std::lock_guard lock(mutex_);
        if (!budget.spent()) {
            strikes_.erase(program);
            return;
        }
        if (further && !budget.describedTooMuch()) {
            return;
        }
        auto& strikes = strikes_[program];
        if (budget.describedTooMuch()) {
            pause = AtspiBus::kLeftAloneFor;
        } else if (++strikes.count < AtspiBus::kStrikes) {
            return;
        } else {
            strikes.pause = std::min<std::chrono::milliseconds>(
                strikes.pause.count() == 0 ? AtspiBus::kFirstPause : strikes.pause * 2,
                AtspiBus::kLeftAloneFor);
            pause = strikes.pause;
        }
        strikes.count = 0;
        leftAlone_[program] = Clock::now() + pause;
        say = said_.insert(process).second;
    }
    if (say && log_) {
        log_("process " + std::to_string(process) +
             " is left alone on the accessibility bus for a while (" +
             std::to_string(pause.count()) + " ms this time): it " +
             (budget.describedTooMuch() ? "describes more than any window holds"
                                        : "does not answer within its budget"));
    }
}

} // namespace orvane::platform::desktop::atspi
