#include "orvane/app/SplashScreenModel.h"

namespace orvane::app {

void SplashScreenModel::showSplashScreen() {
    if (!enabled_ || shown_) {
        return;
    }
    shown_ = hooks_.show && hooks_.show();
}

void SplashScreenModel::hideSplashScreen() {
    if (!shown_) {
        return;
    }
    shown_ = false;
    if (hooks_.hide) {
        hooks_.hide();
    }
}

void SplashScreenModel::onTick() {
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

void SplashScreenModel::giveUpWaiting() {
    if (shown_ && held_) {
        makeWayForConnectDialog();
    }
}

void SplashScreenModel::makeWayForConnectDialog() {
    hideSplashScreen();
    if (hooks_.runConnectDialog) {
        hooks_.runConnectDialog();
    }
}

bool SplashScreenModel::onInput() {
    if (!shown_ || held_) {
        return false;
    }
    hideSplashScreen();
    return true;
}

} // namespace orvane::app
