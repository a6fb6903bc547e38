#include "orvane/app/SplashScreenState.h"

namespace orvane::app {

void SplashScreenState::showSplashScreen() {
    if (!enabled_ || shown_) {
        return;
    }
    shown_ = hooks_.show && hooks_.show();
}

void SplashScreenState::hideSplashScreen() {
    if (!shown_) {
        return;
    }
    shown_ = false;
    if (hooks_.hide) {
        hooks_.hide();
    }
}

void SplashScreenState::onTick() {
    if (!shown_) {
        return; // the timer ended with the window
    }
    if (!held_) {
        hideSplashScreen();
    }
    ++tickCount_;
    if (tickCount_ == kHeldTicksBeforeConnect) {
        makeWayForConnectDialog();
    }
}

void SplashScreenState::giveUpWaiting() {
    if (shown_ && held_) {
        makeWayForConnectDialog();
    }
}

void SplashScreenState::makeWayForConnectDialog() {
    hideSplashScreen();
    if (hooks_.runConnectDialog) {
        hooks_.runConnectDialog();
    }
}

bool SplashScreenState::onInput() {
    if (!shown_ || held_) {
        return false;
    }
    hideSplashScreen();
    return true;
}

} // namespace orvane::app
