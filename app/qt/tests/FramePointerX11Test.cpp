// The frame under openbox driven by the pointer as a person drives it: moves
// and clicks through the X server's test extension (xdotool), so the window
// manager takes the title bar's drags itself. A click on the signal bar
// shows its legend and leaves the frame out; a drag by the title bar floats
// the bar where it is dropped or docks it at the edge it is dropped at; the
// next start finds the windows where the last one left them; and a frame
// left alone without auto-hide does not wake.

#include "FrameX11Fixture.h"
#include "XDisplay.h"
#include "orvane/app/SignalBarModel.h"
#include "orvane/app/qt/QtGeometry.h"
#include "orvane/app/qt/X11Window.h"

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
using testing::mappedOnDisplay;
using testing::placedOnDisplay;

constexpr int kPatience = 10000;

std::string text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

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
    // Slid out, and the program has heard where the window manager shows it:
    // the last place it asked for, not a late report of a slide's earlier
    // frame that the X server may still show while the later ones queue.
    bool slidOut() const {
        return settled() && frame->appBar().isShown() && placedOnDisplay(*frame) &&
               frame->placeCurrent() && x11ClientTopLeft(*frame) == frame->geometry().topLeft();
    }
    // The signal bar stands at its place beside the frame, as the X server
    // shows it (where a click lands) and as the program knows it.
    bool signalBarBeside() const {
        const DMUI_CSignalBar* bar = frame->signalBar();
        const Point at = signalBarPosition(toRect(frame->frameGeometry()), frame->effectiveEdge(),
                                           bar->offsets());
        return bar->isVisible() && bar->geometry().topLeft() == QPoint(at.x, at.y) &&
               x11ClientTopLeft(*bar) == QPoint(at.x, at.y);
    }
    bool signalBarAtTheEdge() const { return testing::acrossTheRightEdge(*frame->signalBar()); }
    // The middle of a signal bar's area on the screen.
    QPoint signalBarArea(int legend) const {
        const DMUI_CSignalBar* bar = frame->signalBar();
        const Rect& r = bar->model().areas().at(static_cast<std::size_t>(legend)).bounds;
        return bar->geometry().topLeft() + QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Started with auto-hide, hidden at the right edge; the pointer comes to
    // rest on the signal bar, which slides the frame out.
    void startSlidOut() {
        ASSERT_TRUE(pointerTo(QPoint(10, 700)));
        ASSERT_NO_FATAL_FAILURE(start(true));
        frame->showFrame();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return settled() && !frame->appBar().isShown() && frame->signalBar()->isVisible();
            },
            kPatience))
            << "hidden at first start";
        // The hidden frame is withdrawn: what Qt hears of its place then is
        // the bare window's, not the place the bar stands beside.
        ASSERT_TRUE(QTest::qWaitFor([&] { return signalBarAtTheEdge(); }, kPatience))
            << "the signal bar is not at the edge: at " << text(frame->signalBar()->geometry())
            << (mappedOnDisplay(*frame->signalBar()) ? ", mapped" : ", not mapped");
        // Onto the bar, and on within it: the bar sees the pointer move there.
        ASSERT_TRUE(pointerTo(signalBarArea(kMessageLegend) - QPoint(0, 4)));
        ASSERT_TRUE(pointerTo(signalBarArea(kMessageLegend)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return slidOut(); }, kPatience))
            << "not slid out: pointer at " << QCursor::pos().x() << "," << QCursor::pos().y()
            << ", signal bar at " << text(frame->signalBar()->geometry()) << ", frame at "
            << text(frame->frameGeometry()) << (frame->appBar().isShown() ? " shown" : " hidden")
            << (placedOnDisplay(*frame) ? " placed" : " not placed");
    }
    // Lets the bar's timer look at the cursor a few times (when it runs).
    void letTheTimerLook() {
        if (!frame->barTimerRunning()) {
            return;
        }
        const int ticks = frame->barTimerTicks();
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame->barTimerTicks() >= ticks + 3; }, kPatience))
            << "the bar's timer does not run";
    }
    // A point of the title bar the window manager drew, away from its
    // buttons, where the X server shows it (Qt may yet hear late reports of
    // places the frame has left).
    QPoint titleBarPoint() const {
        const QRect outer = placedOnDisplay(*frame).value_or(frame->frameGeometry());
        const int clientTop = x11ClientTopLeft(*frame).value_or(frame->geometry().topLeft()).y();
        return QPoint(outer.center().x(), outer.top() + (clientTop - outer.top()) / 2);
    }
    // The person leaves the bar for another program's window: the pointer
    // goes there and the window becomes active, which slides the bar away.
    void leaveForAnotherWindow() {
        other.setWindowTitle(QStringLiteral("Another program"));
        other.setGeometry(40, 420, 300, 200);
        other.show();
        ASSERT_TRUE(pointerTo(QPoint(120, 520)));
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return placedOnDisplay(other) &&
                       QGuiApplication::focusWindow() == other.windowHandle();
            },
            kPatience))
            << "the other window is not shown and active";
    }
    // Slid away and withdrawn, only the signal bar left at the edge.
    bool away() const {
        return settled() && !frame->appBar().isShown() && !mappedOnDisplay(*frame) &&
               signalBarAtTheEdge();
    }
    QWidget other;

    // What the window manager lets the person do with the frame.
    bool allows(const char* action) const {
        return testing::listsAtom(*frame, "_NET_WM_ALLOWED_ACTIONS", action);
    }
    // Docked, the window manager draws no minimise or maximise box, and the
    // frame is on every desktop, as its signal bar; floating, it is a plain
    // window of the desktop it stands on, with both boxes.
    bool boxesAndDesktopsFit(int edge) const {
        const bool floating = edge == kEdgeFloating;
        return allows("_NET_WM_ACTION_MINIMIZE") == floating &&
               allows("_NET_WM_ACTION_MAXIMIZE_HORZ") == floating &&
               testing::onEveryDesktop(*frame) == !floating;
    }
    // Where the window manager shows the frame: during a drag it tells the
    // window nothing until the drop.
    QRect shownAt() const { return placedOnDisplay(*frame).value_or(QRect()); }
    // A slow drag of the frame by its title bar, with a pause halfway for
    // the bar's timer to look, dropped at `drop`; returns once the frame
    // has settled out on the screen after the drop. offset: the pointer's
    // place in the frame as the drag took it.
    void dragTitleBarTo(const char* what, QPoint drop, QPoint& offset) {
        const QPoint from = titleBarPoint();
        offset = from - shownAt().topLeft();
        const QPoint heardBefore = frame->geometry().topLeft();
        ASSERT_TRUE(pointerTo(from)) << what;
        ASSERT_TRUE(xdotool({"mousedown", "1"})) << what;
        // Past the window manager's threshold, which starts the drag.
        ASSERT_TRUE(pointerTo(from + QPoint(drop.x() < from.x() ? -12 : 12, 0))) << what;
        constexpr int kSteps = 6;
        for (int step = 1; step <= kSteps; ++step) {
            const QPoint at = from + (drop - from) * step / kSteps;
            const QPoint before = shownAt().topLeft();
            ASSERT_TRUE(pointerTo(at)) << what;
            EXPECT_TRUE(QTest::qWaitFor([&] { return shownAt().topLeft() != before; }, kPatience))
                << what << ": the frame does not follow the pointer, step " << step << " to "
                << at.x() << "," << at.y() << ": at " << text(shownAt());
            if (step == kSteps / 2) {
                // A slow drag: the timer looks while the window is held.
                letTheTimerLook();
                EXPECT_TRUE(mappedOnDisplay(*frame)) << what << ": hidden during the drag";
                EXPECT_FALSE(frame->appBar().isAnimating()) << what << ": slides during the drag";
                EXPECT_TRUE(shownAt().contains(at))
                    << what << ": the pointer lost the frame at " << text(shownAt());
            }
        }
        ASSERT_TRUE(xdotool({"mouseup", "1"})) << what;
        // The window manager tells the window of the drop only after it:
        // the program has heard it once its window stands elsewhere.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return frame->geometry().topLeft() != heardBefore && slidOut(); }, kPatience))
            << what << ": the drop did not settle out on the screen";
    }
};

// With auto-hide on, a click on the signal bar's people area shows the
// people legend, and the frame stays out: activation going to the signal
// bar does not hide it.
TEST_F(FramePointerX11Test, ASignalBarClickShowsItsLegendAndLeavesTheFrameOut) {
    ASSERT_NO_FATAL_FAILURE(startSlidOut());
    // The bar has moved out with the frame; the pointer follows it there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return signalBarBeside(); }, kPatience));
    ASSERT_TRUE(pointerTo(signalBarArea(kPeopleLegend)));
    ASSERT_TRUE(xdotool({"click", "1"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->shownLegend() == kPeopleLegend; }, kPatience))
        << "the people legend is not shown: pointer at " << QCursor::pos().x() << ","
        << QCursor::pos().y() << ", signal bar at " << text(frame->signalBar()->geometry())
        << ", frame at " << text(frame->frameGeometry());
    EXPECT_EQ(frame->signalBar()->model().selectedIndex(), kPeopleLegend);
    letTheTimerLook();
    EXPECT_TRUE(slidOut()) << "the frame slid away after the click";
    EXPECT_TRUE(mappedOnDisplay(*frame));
    EXPECT_TRUE(screen().contains(frame->frameGeometry())) << text(frame->frameGeometry());
    testing::saveDisplayScreenshot(QStringLiteral("signal-bar-click-x11"));
}

// Title-bar drags one after another, each from where the last ended, with a
// pause halfway for the bar's timer to look: dropped in the middle the bar
// floats where it was dropped; dropped at a side edge it docks there, wholly
// on the screen while the pointer is near, with no minimise or maximise box
// and on every desktop. It never hides during a drag.
TEST_F(FramePointerX11Test, TitleBarDragsFloatInTheMiddleAndDockAtTheEdges) {
    ASSERT_NO_FATAL_FAILURE(startSlidOut());
    struct Case {
        const char* what;
        QPoint drop;
        int edge;
        const char* screenshot;
    };
    const Case cases[] = {
        {"docked right, to the middle", {450, 300}, kEdgeFloating, "drag-floating-x11"},
        {"floating, to the left edge", {1, 320}, kEdgeLeft, "drag-docked-left-x11"},
        {"docked left, to the right edge", {1022, 280}, kEdgeRight, "drag-docked-right-x11"},
        {"docked right, to the middle again", {520, 360}, kEdgeFloating, nullptr},
    };
    for (const Case& c : cases) {
        QPoint offset;
        ASSERT_NO_FATAL_FAILURE(dragTitleBarTo(c.what, c.drop, offset));
        letTheTimerLook();
        // Docked, the frame is moved to its edge after the drop, as the
        // window manager gets to it: on a loaded machine a look may still
        // find it where it was dropped.
        const auto inPlace = [&](const QRect& at) {
            switch (c.edge) {
            case kEdgeLeft:
                return screen().contains(at) && at.left() == screen().left();
            case kEdgeRight:
                return screen().contains(at) && at.right() == screen().right();
            default:
                return at.topLeft() == c.drop - offset;
            }
        };
        QRect placed;
        (void)QTest::qWaitFor(
            [&] {
                placed = shownAt();
                return inPlace(placed);
            },
            kPatience);
        EXPECT_EQ(frame->barState().edge, c.edge) << c.what;
        EXPECT_TRUE(slidOut()) << c.what << ": hidden after the drop";
        EXPECT_TRUE(screen().contains(placed)) << c.what << ": at " << text(placed);
        switch (c.edge) {
        case kEdgeLeft:
            EXPECT_EQ(placed.left(), screen().left()) << c.what;
            break;
        case kEdgeRight:
            EXPECT_EQ(placed.right(), screen().right()) << c.what;
            break;
        default:
            EXPECT_EQ(placed.topLeft(), c.drop - offset) << c.what << ": not where dropped";
            EXPECT_FALSE(frame->barTimerRunning()) << c.what << ": a floating bar needs no timer";
            break;
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return boxesAndDesktopsFit(c.edge); }, kPatience))
            << c.what << ": minimise " << allows("_NET_WM_ACTION_MINIMIZE") << ", maximise "
            << allows("_NET_WM_ACTION_MAXIMIZE_HORZ") << ", on every desktop "
            << testing::onEveryDesktop(*frame);
        if (c.screenshot != nullptr) {
            testing::saveDisplayScreenshot(QString::fromLatin1(c.screenshot));
        }
    }
}

// Docked and hidden, the frame is with the person on another desktop: the
// signal bar is seen there, and the pointer resting on it slides the frame
// out there.
TEST_F(FramePointerX11Test, OnAnotherDesktopTheSignalBarIsSeenAndSlidesTheFrameOut) {
    ASSERT_NO_FATAL_FAILURE(startSlidOut());
    ASSERT_NO_FATAL_FAILURE(leaveForAnotherWindow());
    ASSERT_TRUE(QTest::qWaitFor([&] { return away(); }, kPatience))
        << "the frame did not slide away";
    EXPECT_FALSE(frame->barTimerRunning()) << "hidden, the bar wakes the program for nothing";
    ASSERT_TRUE(xdotool({"set_desktop", "1"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return x11CurrentDesktop() == 1u; }, kPatience));
    DMUI_CSignalBar* handle = frame->signalBar();
    const QRect part = handle->geometry().intersected(screen());
    QImage shot;
    const auto handleSeen = [&] {
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
            QImage::Format_RGB32);
        return mappedOnDisplay(*handle) &&
               testing::pixelsShownOf(*handle, shot) > part.width() * part.height() / 2;
    };
    EXPECT_TRUE(QTest::qWaitFor(handleSeen, kPatience))
        << "the signal bar is not seen on the second desktop: "
        << testing::pixelsShownOf(*handle, shot) << " pixels";
    testing::saveDisplayScreenshot(QStringLiteral("autohide-other-desktop-x11"));

    ASSERT_TRUE(pointerTo(signalBarArea(kMessageLegend) - QPoint(0, 4)));
    ASSERT_TRUE(pointerTo(signalBarArea(kMessageLegend)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return slidOut(); }, kPatience))
        << "the frame did not slide out on the second desktop: "
        << (frame->appBar().isShown() ? "shown" : "hidden")
        << (mappedOnDisplay(*frame) ? ", mapped" : ", not mapped") << ", desktop "
        << testing::windowValues(*frame, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL).size() << " "
        << (testing::onEveryDesktop(*frame) ? "every" : "one") << ", at "
        << text(frame->frameGeometry()) << ", placed "
        << text(placedOnDisplay(*frame).value_or(QRect()));
}

// Auto Hide turned off while the docked frame slides away: it floats where
// it stood docked and out, wholly on the screen (not where it was dragged
// to the edge from, mostly beyond it), with its boxes back.
TEST_F(FramePointerX11Test, AutoHideOffInTheMiddleOfASlideLeavesTheFrameOnTheScreen) {
    ASSERT_NO_FATAL_FAILURE(startSlidOut());
    QPoint offset;
    ASSERT_NO_FATAL_FAILURE(dragTitleBarTo("to the left edge", QPoint(1, 320), offset));
    ASSERT_EQ(frame->barState().edge, kEdgeLeft);
    ASSERT_TRUE(pointerTo(QPoint(screen().width() / 2, 700)));
    frame->appBar().slide(false);
    ASSERT_TRUE(frame->appBar().isAnimating());
    DMUI_CSettings::getInstance().advancedUI = 0;
    frame->applySettings();
    const auto floatingOnScreen = [&] {
        const std::optional<QRect> placed = placedOnDisplay(*frame);
        return settled() && frame->barState().edge == kEdgeFloating && placed &&
               screen().contains(*placed) && frame->placeCurrent();
    };
    EXPECT_TRUE(QTest::qWaitFor(floatingOnScreen, kPatience))
        << "floating at " << text(placedOnDisplay(*frame).value_or(QRect()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxesAndDesktopsFit(kEdgeFloating); }, kPatience));
    testing::saveDisplayScreenshot(QStringLiteral("autohide-off-mid-slide-x11"));
}

// The frame floated until Auto Hide was turned on; dragged to the right edge
// it docks there and stays out while the pointer rests at the drop, then
// slides away once the person leaves it for another window.
TEST_F(FramePointerX11Test, TheFirstDockAfterAutoHideIsTurnedOnWaitsForThePointerToLeave) {
    ASSERT_TRUE(pointerTo(QPoint(0, screen().bottom())));
    ASSERT_NO_FATAL_FAILURE(start(false));
    frame->showFrame();
    ASSERT_TRUE(QTest::qWaitFor([&] { return placedOnDisplay(*frame) && settled(); }, kPatience));
    DMUI_CSettings::getInstance().advancedUI = 1;
    frame->applySettings();
    QPoint offset;
    ASSERT_NO_FATAL_FAILURE(dragTitleBarTo("to the right edge", QPoint(1022, 280), offset));
    ASSERT_EQ(frame->barState().edge, kEdgeRight);
    letTheTimerLook();
    EXPECT_TRUE(slidOut()) << "hidden with the pointer still at the drop";
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxesAndDesktopsFit(kEdgeRight); }, kPatience));
    testing::saveDisplayScreenshot(QStringLiteral("autohide-first-dock-x11"));

    ASSERT_NO_FATAL_FAILURE(leaveForAnotherWindow());
    EXPECT_TRUE(QTest::qWaitFor([&] { return away(); }, kPatience))
        << "the frame did not slide away once the person left it";
}

// Without auto-hide, the second start shows the frame and its status window
// where the first start left them: the status window above the frame's
// title bar, near the screen's top, is not sent back over it.
TEST_F(FramePointerX11Test, TheSecondStartPutsTheWindowsWhereTheFirstLeftThem) {
    ASSERT_TRUE(pointerTo(QPoint(0, screen().bottom())));
    std::optional<QRect> framePlace;
    std::optional<QRect> statusPlace;
    // Shown apart, and the program has heard where the window manager
    // shows them (what it stores).
    const auto shownApart = [&] {
        framePlace = placedOnDisplay(*frame);
        statusPlace = placedOnDisplay(*frame->statusWindow());
        return framePlace && statusPlace && !framePlace->intersects(*statusPlace) &&
               *framePlace == frame->frameGeometry() &&
               *statusPlace == frame->statusWindow()->frameGeometry();
    };
    ASSERT_NO_FATAL_FAILURE(start(false));
    frame->showFrame();
    ASSERT_TRUE(QTest::qWaitFor(shownApart, kPatience)) << "first start";
    const QRect firstFrame = *framePlace;
    const QRect firstStatus = *statusPlace;
    stop();

    ASSERT_NO_FATAL_FAILURE(start(false));
    frame->showFrame();
    const auto same = [&] {
        return shownApart() && *framePlace == firstFrame && *statusPlace == firstStatus;
    };
    EXPECT_TRUE(QTest::qWaitFor(same, kPatience))
        << "frame " << text(framePlace.value_or(QRect())) << " (first " << text(firstFrame)
        << "), status window " << text(statusPlace.value_or(QRect())) << " (first "
        << text(firstStatus) << ")";
    testing::saveDisplayScreenshot(QStringLiteral("second-start-places-x11"));
}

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
