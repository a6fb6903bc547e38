#pragma once

// How the bus reader asks the accessibility bus (AT-SPI over D-Bus, with
// GLib): each question a call of the protocol's own methods and properties,
// answered by the program within a short time-out or not at all. Shared by
// the readers of dialogs and of file managers, browsers and desktops.

#include <algorithm>
#include <atspi/atspi-constants.h>
#include <cstdint>
#include <cstring>
#include <gio/gio.h>
#include <memory>
#include <optional>
#include <orvane/platform/desktop/X11Properties.h>
#include <span>
#include <string>
#include <string_view>

namespace orvane::platform::desktop::atspi {

// A program that does not answer within this long counts as showing
// nothing.
constexpr int kCallTimeoutMs = 500;
// The session's bus launcher, when it starts on demand, gets longer.
constexpr int kStartTimeoutMs = 5000;
constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kText = "org.a11y.atspi.Text";
constexpr const char* kTable = "org.a11y.atspi.Table";
constexpr const char* kSelection = "org.a11y.atspi.Selection";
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

// What the bus is asked, call by call: the protocol's own methods and
// properties, each answered by the program within the time-out, or not at
// all. Nothing is kept between calls, so a program's widgets are always
// read as they are now.
class Calls {
public:
    explicit Calls(GDBusConnection* connection) : connection_(connection) {}

    // Programs are asked only while they run; the session starts its bus
    // launcher on demand.
    Variant call(const Object& object, const char* interface, const char* method,
                 GVariant* arguments, const char* replyType, bool start = false) const {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, object.bus.c_str(), object.path.c_str(), interface, method, arguments,
            G_VARIANT_TYPE(replyType),
            start ? G_DBUS_CALL_FLAGS_NONE : G_DBUS_CALL_FLAGS_NO_AUTO_START,
            start ? kStartTimeoutMs : kCallTimeoutMs, nullptr, &error);
        if (error != nullptr) {
            g_error_free(error);
            return nullptr;
        }
        return Variant(reply);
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
    std::uint32_t processOf(const std::string& bus) const {
        const auto reply =
            call({"org.freedesktop.DBus", "/org/freedesktop/DBus"}, "org.freedesktop.DBus",
                 "GetConnectionUnixProcessID", g_variant_new("(s)", bus.c_str()), "(u)");
        std::uint32_t process = 0;
        if (reply) {
            g_variant_get(reply.get(), "(u)", &process);
        }
        return process;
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
    // The top-level objects of the process's programs on the bus, each
    // with its role, for the caller to choose from (at most limit of them).
    template <class Choose>
    Object findTopLevel(std::uint32_t process, int limit, Choose choose) const {
        const Object desktop{"org.a11y.atspi.Registry", kRootPath};
        const int programs = std::min(childCount(desktop), limit);
        for (int n = 0; n < programs; ++n) {
            const auto program = childAt(desktop, n);
            if (program.empty() || processOf(program.bus) != process) {
                continue;
            }
            const int windows = std::min(childCount(program), limit);
            for (int w = 0; w < windows; ++w) {
                auto window = childAt(program, w);
                if (!window.empty() && choose(window, role(window))) {
                    return window;
                }
            }
        }
        return {};
    }

private:
    GDBusConnection* connection_;
};

} // namespace orvane::platform::desktop::atspi
