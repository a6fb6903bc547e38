#include "orvane/app/SplashScreenModel.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orvane::app {
namespace {

// The splash window's timer is the injected clock: each onTick is one
// 5-second period.
class SplashScreenModelTest : public ::testing::Test {
protected:
    SplashScreenModel splash{{
        [this] {
            log.push_back("show");
            return windowMade;
        },
        [this] { log.push_back("hide"); },
        [this] { log.push_back("connect"); },
    }};
    std::vector<std::string> log;
    bool windowMade = true;
};

TEST_F(SplashScreenModelTest, ShownOnlyWhenEnabledAndOnce) {
    splash.showSplashScreen();
    EXPECT_TRUE(log.empty());
    splash.enableSplashScreen(true);
    splash.showSplashScreen();
    splash.showSplashScreen();
    EXPECT_EQ(log, std::vector<std::string>{"show"});
    EXPECT_TRUE(splash.isShown());
}

TEST_F(SplashScreenModelTest, NoWindowMeansNoSplash) {
    windowMade = false;
    splash.enableSplashScreen(true);
    splash.showSplashScreen();
    EXPECT_FALSE(splash.isShown());
    EXPECT_FALSE(splash.onInput());
}

TEST_F(SplashScreenModelTest, GoesAfterFiveSeconds) {
    splash.enableSplashScreen(true);
    splash.showSplashScreen();
    splash.onTick();
    EXPECT_FALSE(splash.isShown());
    EXPECT_EQ(log, (std::vector<std::string>{"show", "hide"}));
    EXPECT_EQ(SplashScreenModel::kTickMs, 5000u);
}

TEST_F(SplashScreenModelTest, InputDismissesItAndIsConsumedUnlessHeld) {
    splash.enableSplashScreen(true);
    splash.showSplashScreen();
    splash.holdSplashScreen(true);
    EXPECT_FALSE(splash.onInput()) << "held: the input passes";
    EXPECT_TRUE(splash.isShown());
    splash.holdSplashScreen(false);
    EXPECT_TRUE(splash.onInput());
    EXPECT_FALSE(splash.isShown());
    EXPECT_FALSE(splash.onInput()) << "no splash: the input passes";
}

TEST_F(SplashScreenModelTest, HeldTwentySecondsThenTheConnectDialog) {
    splash.enableSplashScreen(true);
    splash.showSplashScreen();
    splash.holdSplashScreen(true);
    for (int tick = 1; tick <= 3; ++tick) {
        splash.onTick();
        EXPECT_TRUE(splash.isShown()) << tick;
    }
    splash.onTick();
    EXPECT_FALSE(splash.isShown());
    EXPECT_EQ(log, (std::vector<std::string>{"show", "hide", "connect"}));
    splash.onTick();
    EXPECT_EQ(log.size(), 3u) << "the timer ended with the window";
}

// A server that could not start: the connect dialog says why without the
// twenty seconds' wait; only a held splash is waiting for the server.
TEST_F(SplashScreenModelTest, GivingUpTheWaitBringsTheConnectDialogAtOnce) {
    splash.enableSplashScreen(true);
    splash.showSplashScreen();
    splash.giveUpWaiting();
    EXPECT_EQ(log, std::vector<std::string>{"show"}) << "not held: nobody waits";
    splash.holdSplashScreen(true);
    splash.onTick();
    splash.giveUpWaiting();
    EXPECT_EQ(log, (std::vector<std::string>{"show", "hide", "connect"}));
    splash.giveUpWaiting();
    for (int tick = 2; tick <= SplashScreenModel::kHeldTicksBeforeConnect; ++tick) {
        splash.onTick();
    }
    EXPECT_EQ(log.size(), 3u) << "the dialog comes once";
}

TEST_F(SplashScreenModelTest, ReleasedHoldLetsTheNextTickHideIt) {
    splash.enableSplashScreen(true);
    splash.showSplashScreen();
    splash.holdSplashScreen(true);
    splash.onTick();
    splash.holdSplashScreen(false);
    splash.onTick();
    EXPECT_FALSE(splash.isShown());
    EXPECT_EQ(log, (std::vector<std::string>{"show", "hide"}));
    EXPECT_EQ(splash.tickCount(), 2);
}

} // namespace
} // namespace orvane::app
