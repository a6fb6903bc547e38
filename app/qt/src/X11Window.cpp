#include "orvane/app/qt/X11Window.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <xcb/xcb.h>

namespace orvane::app {

namespace {

xcb_connection_t* connection() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : XCB_NONE;
    std::free(reply);
    return value;
}

// The window's X window now: a change of its flags makes a new one, which
// only its QWindow knows.
std::optional<xcb_window_t> nativeOf(const QWidget& widget) {
    const QWindow* window = widget.isWindow() ? widget.windowHandle() : nullptr;
    if (window == nullptr || window->handle() == nullptr) {
        return std::nullopt;
    }
    return static_cast<xcb_window_t>(window->winId());
}

xcb_window_t rootOf(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// _NET_WM_DESKTOP's value for a window on every desktop.
constexpr std::uint32_t kEveryDesktop = 0xFFFFFFFF;
// Kept on the widget, not its X window: Qt makes the X window anew for some
// changes of the flags, and the window manager forgets a window's desktop
// when it is withdrawn.
constexpr const char* kEveryDesktopProperty = "_orvane_every_desktop";

// The window manager's states of each withdrawn window, given back when it
// returns: it drops them when a window is withdrawn.
struct Withdrawn {
    xcb_window_t window;
    std::vector<xcb_atom_t> states;
};
std::vector<Withdrawn>& withdrawn() {
    static std::vector<Withdrawn> windows;
    return windows;
}

bool isWithdrawn(xcb_window_t window) {
    const auto& list = withdrawn();
    return std::any_of(list.begin(), list.end(),
                       [window](const Withdrawn& w) { return w.window == window; });
}

// The window manager has the window (it is mapped, maybe on another
// desktop), so the window's desktop is asked of it.
bool managed(xcb_connection_t* c, xcb_window_t window) {
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool mapped = attributes != nullptr && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(attributes);
    return mapped;
}

// Where a change of a shown window's state goes: nowhere without an X11
// connection and window; only into the note kept for a withdrawn window,
// which is told when it is put back; else to the live window.
enum class Reach { None, Withdrawn, Live };
Reach reach(const QWidget& window, xcb_connection_t*& c, xcb_window_t& id) {
    c = connection();
    const std::optional<xcb_window_t> native = nativeOf(window);
    if (c == nullptr || !native) {
        return Reach::None;
    }
    id = *native;
    return isWithdrawn(id) ? Reach::Withdrawn : Reach::Live;
}

} // namespace

std::optional<std::uint32_t> x11CurrentDesktop() {
    xcb_connection_t* c = connection();
    if (c == nullptr) {
        return std::nullopt;
    }
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c,
        xcb_get_property(c, 0, rootOf(c), atom(c, "_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL, 0, 1),
        nullptr);
    std::optional<std::uint32_t> desktop;
    if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) == 4) {
        desktop = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    }
    std::free(reply);
    return desktop;
}

bool x11SetOnEveryDesktop(QWidget& window, bool every) {
    window.setProperty(kEveryDesktopProperty, every);
    xcb_connection_t* c = nullptr;
    xcb_window_t id = XCB_NONE;
    if (const Reach r = reach(window, c, id); r != Reach::Live) {
        return r == Reach::Withdrawn;
    }
    const xcb_atom_t desktop = atom(c, "_NET_WM_DESKTOP");
    if (managed(c, id)) {
        // A mapped window's desktop is the window manager's to change
        // (EWMH): it is asked with a message to the root window.
        union {
            xcb_client_message_event_t event;
            char bytes[32];
        } wire{};
        xcb_client_message_event_t& message = wire.event;
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = desktop;
        message.data.data32[0] = every ? kEveryDesktop : x11CurrentDesktop().value_or(0);
        message.data.data32[1] = 2; // from a pager or the like: the user's own wish
        xcb_send_event(c, 0, rootOf(c),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       wire.bytes);
    } else if (every) {
        // Read by the window manager when the window is mapped.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1,
                            &kEveryDesktop);
    } else {
        xcb_delete_property(c, id, desktop);
    }
    xcb_flush(c);
    return true;
}

bool x11SetToolbarType(QWidget& window, bool toolbar) {
    xcb_connection_t* c = connection();
    const std::optional<xcb_window_t> native = nativeOf(window);
    if (c == nullptr || !native) {
        return false;
    }
    const xcb_atom_t type = atom(c, "_NET_WM_WINDOW_TYPE");
    if (toolbar) {
        // Normal after it, for window managers that know no toolbars.
        const xcb_atom_t types[] = {atom(c, "_NET_WM_WINDOW_TYPE_TOOLBAR"),
                                    atom(c, "_NET_WM_WINDOW_TYPE_NORMAL")};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, *native, type, XCB_ATOM_ATOM, 32, 2, types);
    } else {
        xcb_delete_property(c, *native, type);
    }
    xcb_flush(c);
    return true;
}

std::optional<bool> x11PrimaryButtonDown() {
    xcb_connection_t* c = connection();
    if (c == nullptr) {
        return std::nullopt;
    }
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(c, xcb_query_pointer(c, rootOf(c)), nullptr);
    if (reply == nullptr) {
        return std::nullopt;
    }
    const bool down = (reply->mask & XCB_BUTTON_MASK_1) != 0;
    std::free(reply);
    return down;
}

std::optional<QPoint> x11ClientTopLeft(const QWidget& window) {
    xcb_connection_t* c = connection();
    const std::optional<xcb_window_t> native = nativeOf(window);
    if (c == nullptr || !native) {
        return std::nullopt;
    }
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, *native, rootOf(c), 0, 0), nullptr);
    if (reply == nullptr) {
        return std::nullopt;
    }
    const QPoint at(reply->dst_x, reply->dst_y);
    std::free(reply);
    return at;
}

bool x11WithdrawWindow(QWidget& window) {
    xcb_connection_t* c = nullptr;
    xcb_window_t id = XCB_NONE;
    if (const Reach r = reach(window, c, id); r != Reach::Live) {
        return r == Reach::Withdrawn;
    }
    Withdrawn entry{id, {}};
    const xcb_atom_t netState = atom(c, "_NET_WM_STATE");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, id, netState, XCB_ATOM_ATOM, 0, 64), nullptr);
    if (reply != nullptr && reply->format == 32) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        entry.states.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    xcb_unmap_window(c, id);
    // The synthetic notice the window manager waits for (ICCCM 4.1.4).
    // Sent as the 32 bytes every event has on the wire.
    union {
        xcb_unmap_notify_event_t event;
        char bytes[32];
    } wire{};
    xcb_unmap_notify_event_t& notice = wire.event;
    notice.response_type = XCB_UNMAP_NOTIFY;
    notice.event = rootOf(c);
    notice.window = id;
    xcb_send_event(c, 0, rootOf(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   wire.bytes);
    xcb_flush(c);
    withdrawn().push_back(std::move(entry));
    return true;
}

bool x11RestoreWindow(QWidget& window) {
    xcb_connection_t* c = connection();
    const std::optional<xcb_window_t> native = nativeOf(window);
    if (c == nullptr || !native) {
        return false;
    }
    const xcb_window_t id = *native;
    auto& list = withdrawn();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->window != id) {
            continue;
        }
        if (!it->states.empty()) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_STATE"),
                                XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(it->states.size()),
                                it->states.data());
        }
        if (window.property(kEveryDesktopProperty).toBool()) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_DESKTOP"),
                                XCB_ATOM_CARDINAL, 32, 1, &kEveryDesktop);
        }
        list.erase(it);
        if (window.isVisible()) {
            xcb_map_window(c, id);
        }
        xcb_flush(c);
        return true;
    }
    return false;
}

bool x11PassDragsThrough(QWidget& window) {
    xcb_connection_t* c = connection();
    const std::optional<xcb_window_t> native = nativeOf(window);
    if (c == nullptr || !native) {
        return false;
    }
    // A drag source takes the first window under the pointer that says it
    // takes drops; without the mark it looks further down.
    xcb_delete_property(c, *native, atom(c, "XdndAware"));
    xcb_flush(c);
    return true;
}

} // namespace orvane::app
