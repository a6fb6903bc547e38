#pragma once

// A person's keys and buttons on an X11 display, from the XInput 2
// extension's raw events on the root window: only that an event came is
// looked at, never which key or where. A connection of its own, so that
// the window events' connection never wakes for a key.

#include <cstdint>
#include <memory>
#include <orvane/platform/desktop/PersonInput.h>

struct xcb_connection_t;

namespace orvane::platform::desktop {

class X11Input : public PersonInput {
public:
    // The display named (DISPLAY's when none is); nothing when it cannot be
    // opened or has no XInput 2.
    static std::unique_ptr<X11Input> connect(const char* displayName = nullptr);
    ~X11Input() override;
    X11Input(const X11Input&) = delete;
    X11Input& operator=(const X11Input&) = delete;

    int fd() const override;
    void hear(bool on) override;
    bool take() override;
    bool ended() const override;

private:
    X11Input(xcb_connection_t* connection, std::uint32_t root, std::uint8_t opcode);

    xcb_connection_t* c_;
    std::uint32_t root_;
    std::uint8_t opcode_;
    bool hearing_ = false;
};

} // namespace orvane::platform::desktop
