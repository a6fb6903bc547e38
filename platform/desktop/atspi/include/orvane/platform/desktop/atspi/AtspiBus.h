#pragma once

// The desktop's accessibility bus (AT-SPI), spoken to over D-Bus with
// GLib: the dialogs of other programs with their file lists and name
// fields. Every call is answered by the program itself, so each is bounded
// by a short time-out; a dialog's widgets are searched once, then only read
// again. What is read is what the program shows at that moment, but for a
// name field, whose changes the program announces as it makes them: those
// tell the name it held when the dialog closed, which a reading after
// could not.

#include <orvane/platform/desktop/AccessibilityBus.h>
#include <orvane/platform/desktop/ShellViews.h>

namespace orvane::platform::desktop {

class AtspiBus : public AccessibilityBus {
public:
    // Nothing when the session has no accessibility bus.
    static std::unique_ptr<AtspiBus> connect();
    ~AtspiBus() override;
    AtspiBus(const AtspiBus&) = delete;
    AtspiBus& operator=(const AtspiBus&) = delete;

    std::unique_ptr<AccessibleDialog> findDialog(std::uint32_t process,
                                                 std::u16string_view title) override;
    // File managers', browsers' and desktops' views, read over the same
    // connection.
    std::unique_ptr<ShellViews> shellViews();

private:
    struct Connection;
    explicit AtspiBus(std::unique_ptr<Connection> connection);

    std::unique_ptr<Connection> bus_;
};

} // namespace orvane::platform::desktop
