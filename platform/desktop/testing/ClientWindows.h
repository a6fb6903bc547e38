#pragma once

// What the window manager lists of a display's top-level windows, for tests
// that drive other programs' windows.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace orvane::platform::desktop::testing {

// The display's top-level windows as the window manager lists them, by
// their class and title.
class ClientWindows {
public:
    explicit ClientWindows(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        clientList_ = atom("_NET_CLIENT_LIST");
        netName_ = atom("_NET_WM_NAME");
        utf8_ = atom("UTF8_STRING");
    }
    ~ClientWindows() { xcb_disconnect(c_); }
    ClientWindows(const ClientWindows&) = delete;
    ClientWindows& operator=(const ClientWindows&) = delete;

    // The first listed window of the class whose title fits; 0 when none.
    template <class Fits> std::uint32_t find(const std::string& windowClass, Fits fits) {
        const auto all = findAll(windowClass, fits);
        return all.empty() ? 0 : all.front();
    }
    // Every listed window of the class whose title fits, in the list's order.
    template <class Fits>
    std::vector<std::uint32_t> findAll(const std::string& windowClass, Fits fits) {
        std::vector<std::uint32_t> found;
        for (const std::uint32_t window : listed()) {
            const auto names = property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
            const auto nul = names.find('\0');
            const std::string className =
                nul == std::string::npos ? "" : std::string(names.c_str() + nul + 1);
            if (className == windowClass && fits(title(window))) {
                found.push_back(window);
            }
        }
        return found;
    }
    std::string title(std::uint32_t window) { return property(window, netName_, utf8_); }

private:
    xcb_atom_t atom(const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(
                c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                nullptr),
            &std::free);
        return reply ? reply->atom : XCB_NONE;
    }
    std::string property(std::uint32_t window, xcb_atom_t name, xcb_atom_t type) {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, name, type, 0, 4096),
                                   nullptr),
            &std::free);
        if (!reply) {
            return {};
        }
        const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
        return std::string(bytes,
                           static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    }
    std::vector<std::uint32_t> listed() {
        const auto bytes = property(screen_->root, clientList_, XCB_ATOM_WINDOW);
        std::vector<std::uint32_t> windows(bytes.size() / 4);
        std::memcpy(windows.data(), bytes.data(), windows.size() * 4);
        return windows;
    }

    xcb_connection_t* c_;
    xcb_screen_t* screen_ = nullptr;
    xcb_atom_t clientList_ = XCB_NONE, netName_ = XCB_NONE, utf8_ = XCB_NONE;
};

} // namespace orvane::platform::desktop::testing
