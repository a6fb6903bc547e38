// The application bar as a window: slides timed by the desktop's clock, the
// 400 ms check, dragging by the client area and the always-on-top place.

#include "orvane/app/qt/DMUI_CApplicationBar.h"

#include "BarTestSupport.h"
#include "FakeDesktopShell.h"
#include "Screenshot.h"
#include "orvane/app/qt/QtDesktopShell.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace orvane::app {
namespace {

using testing::FakeDesktopShell;

// Remembers where the bar put its window last: the desktop confirms a place
// later, and a slide may place the window again before that.
struct RecordingBar : DMUI_CApplicationBar {
    using DMUI_CApplicationBar::DMUI_CApplicationBar;
    void placeBarWindow(const Rect& rect) override {
        placed = rect;
        DMUI_CApplicationBar::placeBarWindow(rect);
    }
    Rect placed;
};

class ApplicationBarTest : public ::testing::Test {
protected:
    ApplicationBarTest() : settings(ScreenSize{1024, 768}) {
        settings.advancedUI = 1;
        testing::parkMouse();
    }

    std::unique_ptr<RecordingBar> makeBar(DesktopShell& desktop) {
        auto bar = std::make_unique<RecordingBar>(desktop, settings);
        auto* label = new QLabel("Orvane");
        label->setAlignment(Qt::AlignCenter);
        bar->setCentralWidget(label);
        bar->setParameters(kFrameEdgeFlags, 1, 1);
        bar->setGeometry(400, 200, 400, 300);
        bar->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
        return bar;
    }

    static AppBarState record(int edge) {
        AppBarState state;
        state.edge = edge;
        state.topmost = 1;
        state.floatingRect = Rect{300, 200, 700, 500};
        return state;
    }

    void finishSlide(DMUI_CApplicationBar& bar) {
        shell.advance(kSlideDuration);
        EXPECT_TRUE(testing::eventually([&] { return !bar.appBar().isAnimating(); }));
    }

    FakeDesktopShell shell;
    DMUI_CSettings settings;
};

TEST_F(ApplicationBarTest, SlidesInFramesTimedByTheDesktopClock) {
    auto bar = makeBar(shell);
    shell.foreground = bar->barWindowId(); // the 400 ms check leaves an active bar alone
    int width = bar->frameGeometry().width();
    bar->restoreState(record(kEdgeRight));
    ASSERT_TRUE(bar->appBar().isAnimating());
    int startLeft = bar->frameGeometry().left();

    // The clock stands still: the bar stays where the slide starts.
    QTest::qWait(50);
    EXPECT_EQ(bar->frameGeometry().left(), startLeft);

    shell.advance(kSlideDuration / 2);
    int halfway = startLeft + (1024 - startLeft) / 2;
    EXPECT_TRUE(testing::eventually([&] { return bar->placed.left == halfway; }))
        << bar->placed.left;

    finishSlide(*bar);
    EXPECT_EQ(bar->placed.left, 1024) << "hidden wholly right of the screen";
    EXPECT_EQ(bar->placed.width(), width);

    // The mouse entering the bar slides it out.
    shell.foreground = 0; // another program is in front
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(1029, 205));
    QApplication::sendEvent(bar.get(), &enter);
    ASSERT_FALSE(shell.raised.empty());
    EXPECT_EQ(shell.raised.back(), bar->barWindowId());
    finishSlide(*bar);
    EXPECT_EQ(bar->placed.right, 1024);
    EXPECT_TRUE(bar->appBar().isShown());
    testing::saveScreenshot(*bar, "appbar-docked-right-shown");
}

TEST_F(ApplicationBarTest, TheCheckEvery400msHidesTheBarUnlessItsDialogIsActive) {
    auto bar = makeBar(shell);
    bar->restoreState(record(kEdgeRight));
    shell.foreground = bar->barWindowId();
    bar->appBar().slide(true);
    finishSlide(*bar);
    ASSERT_TRUE(bar->appBar().isShown());

    QWidget dialog(bar.get(), Qt::Dialog);
    shell.owners[QtDesktopShell::idOf(&dialog)] = bar->barWindowId();
    shell.foreground = QtDesktopShell::idOf(&dialog);
    shell.cursor = Point{10, 10};
    QTest::qWait(3 * kBarTimerInterval);
    EXPECT_TRUE(bar->appBar().isShown()) << "its own dialog keeps it out";

    shell.foreground = 0;
    EXPECT_TRUE(testing::eventually([&] { return !bar->appBar().isShown(); }));
    finishSlide(*bar);
    EXPECT_EQ(bar->placed.left, 1024);
}

TEST_F(ApplicationBarTest, DraggingTheClientAreaDocksWhereItIsDropped) {
    auto bar = makeBar(shell);
    shell.foreground = bar->barWindowId();
    bar->restoreState(record(kEdgeFloating));
    ASSERT_EQ(bar->frameGeometry().topLeft(), QPoint(300, 200));
    QPoint inside(20, 20);
    QPoint start = bar->mapToGlobal(inside);

    auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        QMouseEvent event(type, bar->mapFromGlobal(global), bar->mapFromGlobal(global), global,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(bar.get(), &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    QPoint dropAt(1000, 300);
    send(QEvent::MouseMove, dropAt, Qt::LeftButton);
    EXPECT_EQ(bar->appBar().pendingEdge(), kEdgeRight);
    send(QEvent::MouseButtonRelease, dropAt, Qt::NoButton);
    EXPECT_EQ(bar->state().edge, kEdgeRight);
    EXPECT_EQ(bar->appBar().pendingEdge(), kEdgeNone);
    finishSlide(*bar);
    // At the right edge: hidden beyond it, or out when the window lost the
    // focus while it floated (that leaves a floating bar "shown").
    int width = bar->placed.width();
    EXPECT_EQ(bar->placed.left, bar->appBar().isShown() ? 1024 - width : 1024);
}

// The window manager moves the window (its title bar dragged): the bar
// follows the cursor's edge as with a drag of the client area, and docks
// once the moves stop.
TEST_F(ApplicationBarTest, AMoveByTheWindowManagerDocksWhenItEnds) {
    auto bar = makeBar(shell);
    shell.foreground = bar->barWindowId();
    bar->restoreState(record(kEdgeFloating));
    ASSERT_TRUE(
        testing::eventually([&] { return bar->frameGeometry().topLeft() == QPoint(300, 200); }));
    QApplication::processEvents();

    shell.cursor = Point{1000, 300};
    // The window manager's own correction of a place (the button is up) is
    // no drag.
    bar->move(620, 250);
    QApplication::processEvents();
    EXPECT_EQ(bar->appBar().pendingEdge(), kEdgeNone);

    shell.primaryDown = true;
    bar->move(640, 250); // as the window manager does
    EXPECT_EQ(bar->appBar().pendingEdge(), kEdgeRight);
    EXPECT_EQ(bar->state().edge, kEdgeFloating) << "still moving";
    shell.primaryDown = false;
    EXPECT_TRUE(testing::eventually([&] { return bar->state().edge == kEdgeRight; }));
    EXPECT_EQ(bar->appBar().pendingEdge(), kEdgeNone);

    // The bar's own slides are not taken for the window manager's moves.
    finishSlide(*bar);
    QApplication::processEvents();
    EXPECT_EQ(bar->appBar().pendingEdge(), kEdgeNone);
}

TEST_F(ApplicationBarTest, DockedBarStaysOnTopOfTheRealDesktop) {
    QtDesktopShell desktop;
    auto bar = makeBar(desktop);
    bar->restoreState(record(kEdgeRight));
    EXPECT_TRUE(bar->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(desktop.appBars().contains(bar->barWindowId()));

    bar->restoreState(record(kEdgeFloating));
    EXPECT_FALSE(bar->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(
        testing::eventually([&] { return bar->frameGeometry() == QRect(300, 200, 400, 300); }));

    WindowId id = bar->barWindowId();
    bar.reset();
    EXPECT_FALSE(desktop.appBars().contains(id));
}

} // namespace
} // namespace orvane::app
