#pragma once

#include <functional>

namespace orvane::app {

// The start-up picture's rules, apart from its window: it goes after one
// 5-second tick or at the first key or mouse press; while held it neither
// times out nor yields to input, and after four ticks held (20 seconds) it
// makes way for the connect dialog.
class SplashScreenModel {
public:
    static constexpr unsigned kTickMs = 5000;
    static constexpr int kHeldTicksBeforeConnect = 4;

    struct Hooks {
        // Shows the splash window and starts its kTickMs timer; false when
        // the window cannot be made (no splash then).
        std::function<bool()> show;
        // Destroys the window (its timer ends with it).
        std::function<void()> hide;
        // The frame's connect dialog, after the splash was held too long.
        std::function<void()> runConnectDialog;
    };

    explicit SplashScreenModel(Hooks hooks) : hooks_(std::move(hooks)) {}

    void enableSplashScreen(bool enable) { enabled_ = enable; }
    void holdSplashScreen(bool hold) { held_ = hold; }
    bool isHeld() const { return held_; }
    bool isShown() const { return shown_; }
    int tickCount() const { return tickCount_; }

    // Shows the splash unless it is disabled or already shown.
    void showSplashScreen();
    void hideSplashScreen();
    // The splash window's timer.
    void onTick();
    // The wait is known to be in vain (the server could not start): a held
    // splash makes way for the connect dialog at once, which tells why.
    void giveUpWaiting();
    // Input seen before anything else: true when it dismissed the splash and
    // is consumed.
    bool onInput();

private:
    void makeWayForConnectDialog();

    Hooks hooks_;
    bool enabled_ = false;
    bool held_ = false;
    bool shown_ = false;
    int tickCount_ = 0; // never reset, as the ticks count the whole run
};

} // namespace orvane::app
