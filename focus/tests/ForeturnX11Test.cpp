// foreturn on a real X display with a window manager (Xvfb with openbox), as
// its starters run it: while it runs, its window holds the keyboard focus,
// and nothing of it is on the screen (a window manager keeps part of every
// window it manages on the screen, which would leave a corner of it there).

#include "XDisplay.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <orvane/platform/process/Process.h>
#include <string>
#include <vestrel/testing/Eventually.h>
#include <vestrel/testing/ScopedVariable.h>
#include <vestrel/testing/TempFolder.h>
#include <xcb/xcb.h>

namespace orvane::focus {
namespace {

namespace process = platform::process;
using namespace std::chrono_literals;

template <class Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// The screen's pixels as the X server holds them.
std::string screenPixels(xcb_connection_t* c, const xcb_screen_t& screen) {
    Owned<xcb_get_image_reply_t> image(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen.root, 0, 0,
                                          screen.width_in_pixels, screen.height_in_pixels, ~0u),
                            nullptr),
        &std::free);
    if (!image) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(xcb_get_image_data(image.get())),
                       static_cast<std::size_t>(xcb_get_image_data_length(image.get())));
}

// The window with the keyboard focus, when it is a window (not none, not
// the root, not the pointer's).
std::optional<xcb_window_t> focusedWindow(xcb_connection_t* c, const xcb_screen_t& screen) {
    Owned<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
    if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT ||
        focus->focus == screen.root) {
        return std::nullopt;
    }
    return focus->focus;
}

struct Placed {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool viewable = false;
};

// Where the window stands on the screen, border included, and whether the
// X server shows it.
std::optional<Placed> placedOf(xcb_connection_t* c, const xcb_screen_t& screen,
                               xcb_window_t window) {
    Owned<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
    Owned<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, screen.root, 0, 0),
                                        nullptr),
        &std::free);
    Owned<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr),
        &std::free);
    if (!geometry || !at || !attributes) {
        return std::nullopt;
    }
    const int border = geometry->border_width;
    return Placed{at->dst_x - border, at->dst_y - border, geometry->width + 2 * border,
                  geometry->height + 2 * border, attributes->map_state == XCB_MAP_STATE_VIEWABLE};
}

TEST(ForeturnX11Test, HoldsTheFocusWithNothingOfItOnTheScreen) {
    platform::desktop::testing::XDisplay display;
    vestrel::testing::ScopedVariable displayVariable("DISPLAY", display.name().c_str());
    vestrel::testing::ScopedVariable platformVariable("QT_QPA_PLATFORM", "xcb");
    vestrel::testing::TempFolder runtime{"/tmp"};
    vestrel::testing::ScopedVariable runtimeVariable("ORVANE_RUNTIME_DIR", runtime.path().c_str());
    xcb_connection_t* c = xcb_connect(display.name().c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(c), 0);
    const xcb_screen_t& screen = *xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const std::string before = screenPixels(c, screen);
    ASSERT_FALSE(before.empty());

    process::SpawnOptions options;
    options.readinessSignal = true;
    options.standardError = process::Stream::null;
    process::Process foreturn;
    ASSERT_FALSE(process::Process::spawn(FORETURN_PROGRAM, {}, options, foreturn));
    ASSERT_EQ(foreturn.waitUntilIdle(30s), process::IdleResult::idle);

    std::optional<Placed> placed;
    const bool focused = vestrel::testing::eventually([&] {
        const std::optional<xcb_window_t> window = focusedWindow(c, screen);
        placed = window ? placedOf(c, screen, *window) : std::nullopt;
        return placed && placed->viewable;
    });
    ASSERT_TRUE(focused) << "no shown window of foreturn has the keyboard focus";
    const std::string where = std::to_string(placed->x) + "," + std::to_string(placed->y) + " " +
                              std::to_string(placed->width) + "x" + std::to_string(placed->height);
    EXPECT_TRUE(placed->x + placed->width <= 0 || placed->y + placed->height <= 0 ||
                placed->x >= screen.width_in_pixels || placed->y >= screen.height_in_pixels)
        << "part of foreturn's window is on the screen: " << where;
    // Nothing painted: the screen is as it was before foreturn came up.
    EXPECT_TRUE(screenPixels(c, screen) == before) << "the screen changed; window at " << where;

    const process::ExitStatus ended = foreturn.terminate(10s);
    EXPECT_FALSE(ended.signalled);
    EXPECT_EQ(ended.code, 0);
    xcb_disconnect(c);
}

} // namespace
} // namespace orvane::focus
