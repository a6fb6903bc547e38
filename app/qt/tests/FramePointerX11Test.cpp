// The frame under openbox with the pointer moved as a person moves it,
// through the X server's test extension (xdotool): a frame left alone
// without auto-hide does not wake.

#include "FrameX11Fixture.h"
#include "XDisplay.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orvane::app {
namespace {

using testing::FrameX11Test;
using testing::placedOnDisplay;

constexpr int kPatience = 10000;

class FramePointerX11Test : public FrameX11Test {
protected:
    static bool xdotool(const std::vector<std::string>& arguments) {
        return platform::desktop::testing::xdotool(std::getenv("DISPLAY"), arguments);
    }
    static bool pointerTo(QPoint p) {
        return xdotool({"mousemove", "--sync", std::to_string(p.x()), std::to_string(p.y())});
    }
    static QRect screen() { return QGuiApplication::primaryScreen()->geometry(); }

    // The frame's windows settled: no slide, no move under way.
    bool settled() const {
        return !frame->appBar().isAnimating() && frame->appBar().pendingEdge() == kEdgeNone;
    }
};

// Left alone without auto-hide, the program's loop sleeps: over 30 seconds
// it wakes to start the wait and to end it, and at most once between.
TEST_F(FramePointerX11Test, AnIdleFloatingFrameDoesNotWake) {
    ASSERT_TRUE(pointerTo(QPoint(0, screen().bottom())));
    ASSERT_NO_FATAL_FAILURE(start(false));
    frame->showFrame();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return placedOnDisplay(*frame) && placedOnDisplay(*frame->statusWindow()) && settled();
        },
        kPatience));
    // How often the program's loop wakes while it waits this long: its first
    // pass and the wait's end are the wait's own.
    constexpr int kWaitsOwn = 2;
    const auto wakeUpsOver = [](std::chrono::milliseconds wait) {
        int wakeUps = 0;
        const QMetaObject::Connection counting =
            QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake,
                             [&wakeUps] { ++wakeUps; });
        QEventLoop loop;
        QTimer end;
        end.setSingleShot(true);
        QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
        end.start(wait);
        loop.exec();
        QObject::disconnect(counting);
        return wakeUps - kWaitsOwn;
    };
    // What showing the windows started (painting, the window manager's
    // answers) is over once a whole second passes with no wake-up of its
    // own.
    bool rested = false;
    for (int round = 0; round < 60 && !rested; ++round) {
        rested = wakeUpsOver(std::chrono::seconds(1)) <= 0;
    }
    ASSERT_TRUE(rested) << "the program never came to rest";
    EXPECT_FALSE(frame->barTimerRunning());
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr)
        << "a text field nobody picked has the focus";
    // Qt ages the pixmaps the painting cached once, half a minute after it;
    // a timer of the program's own or a blinking caret wakes it dozens of
    // times.
    const int wakeUps = wakeUpsOver(std::chrono::seconds(30));
    EXPECT_LE(wakeUps, 1) << "woke " << wakeUps << " times in 30 s";
}

} // namespace
} // namespace orvane::app
