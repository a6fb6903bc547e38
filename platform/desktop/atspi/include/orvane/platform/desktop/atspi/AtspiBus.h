#pragma once

// The desktop's accessibility bus (AT-SPI), spoken to over D-Bus with
// GLib: the dialogs of other programs with their file lists and name
// fields. Every call is answered by the program itself, so every reading of
// a program (a dialog's search and each reading after) has a budget of
// calls and time, and a program that runs over it, or does not answer, is
// left alone for a while; a dialog is looked for in the program of its
// window alone, its widgets searched once, then only read again. What is read is what the program
// shows at that moment, but for a name field, whose changes the program announces as it makes them:
// those tell the name it held when the dialog closed, which a reading after could not.

#include <chrono>
#include <functional>
#include <orvane/platform/desktop/AccessibilityBus.h>
#include <orvane/platform/desktop/ShellViews.h>
#include <string_view>

namespace orvane::platform::desktop {

class AtspiBus : public AccessibilityBus {
public:
    // A reading of one program (a dialog's or window's search and reading,
    // the desktop's icons) makes at most this many calls, within this time.
    static constexpr int kReadingCalls = 600;
    static constexpr std::chrono::milliseconds kReadingTime{100};
    // A dialog is looked up and read within this longer time: its program
    // is asked a few calls whose number no tree shape sets (its own search
    // of its widgets among them), the first one unanswered ending the
    // reading; a program that cannot search itself is walked within
    // kReadingTime. A loaded machine holds up a sound program's answers.
    // Each call waits at most what is left of its reading's time.
    static constexpr std::chrono::milliseconds kDialogTime{250};
    // A program is left alone for kLeftAloneFor once a window's search met
    // more objects than any window holds; after kStrikes readings in a row
    // that ran out of calls or time or went unanswered, for kFirstPause, and
    // twice as long each time again until a reading keeps its budget
    // (kLeftAloneFor at most): a loaded machine may hold up a sound program
    // for a while. A window's search that goes further at each reading goes
    // on at the next.
    static constexpr int kStrikes = 3;
    static constexpr std::chrono::milliseconds kFirstPause{1000};
    static constexpr std::chrono::seconds kLeftAloneFor{30};

    using Log = std::function<void(std::string_view)>;
    // Nothing when the session has no accessibility bus. The log hears of
    // the programs left alone.
    static std::unique_ptr<AtspiBus> connect(Log log = {});
    ~AtspiBus() override;
    AtspiBus(const AtspiBus&) = delete;
    AtspiBus& operator=(const AtspiBus&) = delete;

    std::unique_ptr<AccessibleDialog> findDialog(std::uint32_t process,
                                                 std::u16string_view title) override;
    bool isLeftAlone(std::uint32_t process) override;
    // File managers', browsers' and desktops' views, read over the same
    // connection.
    std::unique_ptr<ShellViews> shellViews();

private:
    struct Connection;
    explicit AtspiBus(std::unique_ptr<Connection> connection);

    std::unique_ptr<Connection> bus_;
};

} // namespace orvane::platform::desktop
