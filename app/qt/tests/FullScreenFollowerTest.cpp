// The bars hear of another program's full-screen window from the X11
// display: when it becomes active, when another window does, and when it
// goes away.

#include "orvane/app/qt/FullScreenFollower.h"

#include "XDisplay.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vestrel/testing/Eventually.h>

namespace orvane::app {
namespace {

using namespace std::chrono_literals;
namespace x11 = platform::desktop::testing;

TEST(FullScreenFollowerTest, TheBarsHearWhenTheActiveWindowGoesFullScreenAndWhenItStops) {
    x11::XDisplay display;
    AppBarService bars;
    std::vector<std::intptr_t> heard;
    ASSERT_TRUE(bars.add(1, [&](int code, std::intptr_t argument) {
        if (code == kFullScreenApp) {
            heard.push_back(argument);
        }
    }));
    auto follower = FullScreenFollower::connect(bars, display.name().c_str(), false);
    ASSERT_NE(follower, nullptr);
    auto programs = display.client(X11_WINDOW_PROGRAM);
    const auto player = x11::windowIn(programs.ask("window player Mpv Film.mkv - mpv"));
    const auto editor = x11::windowIn(programs.ask("window editor Gedit Notes.txt - gedit"));
    ASSERT_NE(player, 0u);
    ASSERT_NE(editor, 0u);
    const auto hears = [&](const std::vector<std::intptr_t>& expected) {
        return vestrel::testing::eventually([&] { return heard == expected; }, 30s,
                                            [&] {
                                                follower->poll();
                                                std::this_thread::sleep_for(10ms);
                                            });
    };

    struct Step {
        const char* what;
        std::string command; // to the window program; empty: activate
        std::uint32_t activate;
        std::vector<std::intptr_t> expected;
    };
    const Step steps[] = {
        {"an ordinary window is active", "", editor, {}},
        {"the player goes full screen", "fullscreen player", player, {1}},
        {"another window comes to the front", "", editor, {1, 0}},
        {"the full-screen player is back", "", player, {1, 0, 1}},
        {"it goes away", "destroy player", 0, {1, 0, 1, 0}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.activate != 0) {
            ASSERT_TRUE(display.activate(step.activate));
        }
        if (!step.command.empty()) {
            ASSERT_EQ(programs.ask(step.command), "ok");
        }
        EXPECT_TRUE(hears(step.expected)) << ::testing::PrintToString(heard);
    }
}

} // namespace
} // namespace orvane::app
