#include "orvane/platform/desktop/x11/X11Input.h"

#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace orvane::platform::desktop {

namespace {

// Presses and releases both: a selection dragged with the mouse is final
// only when the button is let go.
constexpr std::uint32_t kPersonEvents =
    XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
    XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;

} // namespace

std::unique_ptr<X11Input> X11Input::connect(const char* displayName) {
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(displayName, &screenNumber);
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        return nullptr;
    }
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_input_id);
    // Raw events came with version 2.0; those of the master devices, which
    // stand for every keyboard and mouse (the tests' XTEST devices too),
    // with 2.1.
    auto* version =
        extension != nullptr && extension->present != 0
            ? xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr)
            : nullptr;
    const bool usable =
        version != nullptr && (version->major_version > 2 ||
                               (version->major_version == 2 && version->minor_version >= 1));
    std::free(version);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int n = 0; n < screenNumber && screens.rem > 0; ++n) {
        xcb_screen_next(&screens);
    }
    if (!usable || screens.rem == 0) {
        xcb_disconnect(c);
        return nullptr;
    }
    return std::unique_ptr<X11Input>(new X11Input(c, screens.data->root, extension->major_opcode));
}

X11Input::X11Input(xcb_connection_t* connection, std::uint32_t root, std::uint8_t opcode)
    : c_(connection), root_(root), opcode_(opcode) {}

X11Input::~X11Input() {
    xcb_disconnect(c_);
}

int X11Input::fd() const {
    return xcb_get_file_descriptor(c_);
}

void X11Input::hear(bool on) {
    if (on == hearing_ || ended()) {
        return;
    }
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, on ? kPersonEvents : 0};
    xcb_input_xi_select_events(c_, root_, 1, &mask.head);
    xcb_flush(c_);
    hearing_ = on;
}

bool X11Input::take() {
    bool came = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
        came =
            came || ((event->response_type & 0x7F) == XCB_GE_GENERIC &&
                     reinterpret_cast<const xcb_ge_generic_event_t*>(event)->extension == opcode_);
        std::free(event);
    }
    // Events still queued when hearing stopped are not a person's now.
    return came && hearing_;
}

bool X11Input::ended() const {
    return xcb_connection_has_error(c_) != 0;
}

} // namespace orvane::platform::desktop
