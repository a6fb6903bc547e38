#include "orvane/app/qt/X11Window.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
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

} // namespace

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
    xcb_connection_t* c = connection();
    const std::optional<xcb_window_t> native = nativeOf(window);
    if (c == nullptr || !native) {
        return false;
    }
    const xcb_window_t id = *native;
    for (const Withdrawn& w : withdrawn()) {
        if (w.window == id) {
            return true;
        }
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
