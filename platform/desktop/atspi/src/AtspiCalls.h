#pragma once

// How the bus reader asks the accessibility bus (AT-SPI over D-Bus, with
// GLib): each question a call of the protocol's own methods and properties,
// answered by the program within a short time-out or not at all. Every
// reading of a program has a budget of calls and time: a program that
// describes an endless tree, answers slowly or stops answering costs the
// watcher that budget at most. Shared by the readers of dialogs and of file
// managers, browsers and desktops.

#include "AtspiLink.h"
#include "orvane/platform/desktop/atspi/AtspiBus.h"

#include <algorithm>
#include <atspi/atspi-constants.h>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <gio/gio.h>
#include <memory>
#include <optional>
#include <orvane/platform/desktop/X11Properties.h>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform::desktop::atspi {

constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kText = "org.a11y.atspi.Text";
constexpr const char* kTable = "org.a11y.atspi.Table";
constexpr const char* kSelection = "org.a11y.atspi.Selection";
constexpr const char* kCollection = "org.a11y.atspi.Collection";
constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";

struct Unref {
    void operator()(GVariant* value) const { g_variant_unref(value); }
    void operator()(GDBusConnection* connection) const { g_object_unref(connection); }
};
using Variant = std::unique_ptr<GVariant, Unref>;

// An object on the bus: the program's connection and the object's path.
struct Object {
    std::string bus;
    std::string path;
    bool empty() const { return bus.empty() || path.empty(); }
};

// A text as the bus gave it: UTF-8 from another program, cut and mended
// like a window title.
inline std::u16string textOf(const char* utf8) {
    if (utf8 == nullptr) {
        return {};
    }
    return decodeTitle(TextType::utf8, 8,
                       std::span(reinterpret_cast<const std::uint8_t*>(utf8), std::strlen(utf8)));
}

// What one reading of a program may spend: a number of calls and a time.
// Once either runs out, or a call goes unanswered within its time-out,
// every further call of the reading answers nothing at once.
class Budget {
public:
    using Clock = std::chrono::steady_clock;
    explicit Budget(int calls = AtspiBus::kReadingCalls,
                    std::chrono::milliseconds time = AtspiBus::kReadingTime)
        : callsLeft_(calls), deadline_(Clock::now() + time) {}

    // A call may be made: false once calls or time ran out.
    bool take() {
        if (spent_ || callsLeft_ <= 0 || Clock::now() >= deadline_) {
            spent_ = true;
            return false;
        }
        --callsLeft_;
        return true;
    }
    int timeoutMs() const {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
        return static_cast<int>(std::max<std::int64_t>(left.count(), 1));
    }
    void unanswered() { spent_ = true; }
    // What is left of the time, at most this from now.
    void narrow(std::chrono::milliseconds time) {
        deadline_ = std::min(deadline_, Clock::now() + time);
    }
    // The program describes more than any window holds: the reading ends.
    void exhaust() { spent_ = tooMuch_ = true; }
    bool spent() const { return spent_; }
    bool describedTooMuch() const { return tooMuch_; }

private:
    int callsLeft_;
    Clock::time_point deadline_;
    bool spent_ = false;
    bool tooMuch_ = false;
};

// What the bus is asked, call by call: the protocol's own methods and
// properties, each answered by the program within the time-out, or not at
// all. Nothing is kept between calls, so a program's widgets are always
// read as they are now. Each call waits on the link's one main context.
class Calls {
public:
    Calls(Link& link, Budget& budget) : link_(link), budget_(budget) {}

    Budget& budget() const { return budget_; }
    Link& link() const { return link_; }

    // The program's answer; nothing when it answered an error, did not
    // answer in time, or the budget is spent.
    Variant call(const Object& object, const char* interface, const char* method,
                 GVariant* arguments, const char* replyType) const {
        if (!budget_.take()) {
            if (arguments != nullptr) {
                g_variant_unref(g_variant_ref_sink(arguments));
            }
            return nullptr;
        }
        struct Answer {
            GVariant* reply = nullptr;
            GError* error = nullptr;
            bool done = false;
        } answer;
        std::lock_guard lock(link_.waiting());
        GMainContext* context = link_.context();
        g_main_context_push_thread_default(context);
        g_dbus_connection_call(
            link_.connection(), object.bus.c_str(), object.path.c_str(), interface, method,
            arguments, G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NO_AUTO_START,
            budget_.timeoutMs(), nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                auto* answer = static_cast<Answer*>(data);
                answer->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result,
                                                              &answer->error);
                answer->done = true;
            },
            &answer);
        while (!answer.done) {
            g_main_context_iteration(context, TRUE);
        }
        g_main_context_pop_thread_default(context);
        if (answer.error != nullptr) {
            if (g_error_matches(answer.error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) ||
                g_error_matches(answer.error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY) ||
                g_error_matches(answer.error, G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT)) {
                budget_.unanswered();
            }
            g_error_free(answer.error);
            return nullptr;
        }
        return Variant(answer.reply);
    }
    Variant property(const Object& object, const char* interface, const char* name) const {
        auto reply = call(object, "org.freedesktop.DBus.Properties", "Get",
                          g_variant_new("(ss)", interface, name), "(v)");
        if (!reply) {
            return nullptr;
        }
        GVariant* value = nullptr;
        g_variant_get(reply.get(), "(v)", &value);
        return Variant(value);
    }
    std::optional<std::int32_t> integer(const Object& object, const char* interface,
                                        const char* name) const {
        const auto value = property(object, interface, name);
        if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_INT32)) {
            return std::nullopt;
        }
        return g_variant_get_int32(value.get());
    }
    // An object an answer names: "((so))".
    static Object objectIn(const Variant& reply) {
        if (!reply) {
            return {};
        }
        const char* bus = nullptr;
        const char* path = nullptr;
        g_variant_get(reply.get(), "((&s&o))", &bus, &path);
        return {bus != nullptr ? bus : "", path != nullptr ? path : ""};
    }

    int childCount(const Object& object) const {
        return std::max(integer(object, kAccessible, "ChildCount").value_or(0), 0);
    }
    Object childAt(const Object& object, int index) const {
        return objectIn(
            call(object, kAccessible, "GetChildAtIndex", g_variant_new("(i)", index), "((so))"));
    }
    std::uint32_t role(const Object& object) const {
        const auto reply = call(object, kAccessible, "GetRole", nullptr, "(u)");
        std::uint32_t role = ATSPI_ROLE_INVALID;
        if (reply) {
            g_variant_get(reply.get(), "(u)", &role);
        }
        return role;
    }
    std::u16string name(const Object& object) const {
        const auto value = property(object, kAccessible, "Name");
        if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING)) {
            return {};
        }
        return textOf(g_variant_get_string(value.get(), nullptr));
    }
    bool hasState(const Object& object, AtspiStateType state) const {
        return states(object) >> state & 1U;
    }
    std::uint64_t states(const Object& object) const {
        const auto reply = call(object, kAccessible, "GetState", nullptr, "(au)");
        if (!reply) {
            return 0;
        }
        Variant words(g_variant_get_child_value(reply.get(), 0));
        std::uint64_t set = 0;
        const std::size_t count = std::min<std::size_t>(g_variant_n_children(words.get()), 2);
        for (std::size_t n = 0; n < count; ++n) {
            Variant word(g_variant_get_child_value(words.get(), n));
            set |= static_cast<std::uint64_t>(g_variant_get_uint32(word.get())) << (32 * n);
        }
        return set;
    }
    // The interfaces the object answers for, e.g. "org.a11y.atspi.Selection".
    bool implements(const Object& object, std::string_view interface) const {
        const auto reply = call(object, kAccessible, "GetInterfaces", nullptr, "(as)");
        if (!reply) {
            return false;
        }
        Variant names(g_variant_get_child_value(reply.get(), 0));
        const std::size_t count = g_variant_n_children(names.get());
        for (std::size_t n = 0; n < count; ++n) {
            Variant name(g_variant_get_child_value(names.get(), n));
            if (interface == g_variant_get_string(name.get(), nullptr)) {
                return true;
            }
        }
        return false;
    }
    // The objects an answer lists: "(a(so))", at most limit of them.
    static std::vector<Object> objectsIn(const Variant& reply, std::size_t limit) {
        std::vector<Object> objects;
        if (!reply) {
            return objects;
        }
        Variant list(g_variant_get_child_value(reply.get(), 0));
        const std::size_t count = std::min(g_variant_n_children(list.get()), limit);
        for (std::size_t n = 0; n < count; ++n) {
            const char* bus = nullptr;
            const char* path = nullptr;
            g_variant_get_child(list.get(), n, "(&s&o)", &bus, &path);
            objects.push_back({bus, path});
        }
        return objects;
    }
    // The top-level windows of a program on the bus, each with its role,
    // for the caller to choose from (at most limit of them).
    template <class Choose>
    Object findTopLevel(const std::string& program, int limit, Choose choose) const {
        const Object root{program, kRootPath};
        const int windows = std::min(childCount(root), limit);
        for (int w = 0; w < windows && !budget_.spent(); ++w) {
            auto window = childAt(root, w);
            if (!window.empty() && choose(window, role(window))) {
                return window;
            }
        }
        return {};
    }

private:
    Link& link_;
    Budget& budget_;
};

} // namespace orvane::platform::desktop::atspi
