// The signal bar as drawn and used: level lines, marker, shape, hover
// timers, clicks, dragging and closing.

#include "orvane/app/qt/DMUI_CSignalBar.h"

#include "BarTestSupport.h"
#include "FakeDesktopShell.h"
#include "Screenshot.h"
#include "orvane/app/qt/DMUI_CApplicationBar.h"

#include <QTest>
#include <gtest/gtest.h>

namespace orvane::app {
namespace {

using testing::FakeDesktopShell;
using testing::RecordingCommands;
using testing::rowsOfColour;

const QColor kLevel(179, 73, 70);

struct FakeSignalBarHost : SignalBarHost {
    CommandTarget& commandTarget() override { return commands; }
    int getToolbarHeight() const override { return 43; }
    std::optional<int> currentHeaderHeight() const override { return header; }
    bool frameHasMenu() const override { return false; }
    RecordingCommands commands;
    std::optional<int> header = 20;
};

class SignalBarTest : public ::testing::Test {
protected:
    SignalBarTest() : settings(ScreenSize{1024, 768}) {
        settings.advancedUI = 1;
        testing::parkMouse();
        frame.setParameters(kFrameEdgeFlags, 1, 1);
        frame.setGeometry(400, 200, 400, 300);
        frame.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
    }

    AppBarState record(int edge) const {
        AppBarState state;
        state.edge = edge;
        state.floatingRect = Rect{400, 200, 800, 500};
        return state;
    }

    std::unique_ptr<DMUI_CSignalBar> makeBar() {
        auto bar = std::make_unique<DMUI_CSignalBar>(frame, host);
        bar->positionBar(true);
        bar->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
        return bar;
    }

    void setCursor(QWidget& widget, QPoint local) {
        QPoint global = widget.mapToGlobal(local);
        shell.cursor = Point{global.x(), global.y()};
    }

    void moveMouse(QWidget& widget, QPoint local, Qt::MouseButtons buttons = Qt::NoButton) {
        QMouseEvent event(QEvent::MouseMove, local, widget.mapToGlobal(local), Qt::NoButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    }

    FakeDesktopShell shell;
    DMUI_CSettings settings;
    DMUI_CApplicationBar frame{shell, settings};
    FakeSignalBarHost host;
};

TEST_F(SignalBarTest, LevelLinesAndMarkerBesideALeftDockedFrame) {
    frame.restoreState(record(kEdgeLeft));
    auto bar = makeBar();
    EXPECT_EQ(bar->model().side(), kEdgeLeft);
    bar->setLevel(0, 100);
    bar->setLevel(1, 50);
    QImage image = bar->grab().toImage();
    testing::saveScreenshot(*bar, "signalbar-left-docked");

    // Area 0 at 100: lines at 32, 30, ... 20 between x 33 and 36.
    EXPECT_EQ(rowsOfColour(image, 33, 15, 35, kLevel),
              (std::vector<int>{20, 22, 24, 26, 28, 30, 32}));
    EXPECT_EQ(rowsOfColour(image, 36, 15, 35, kLevel).size(), 7u);
    EXPECT_TRUE(rowsOfColour(image, 37, 15, 35, kLevel).empty());
    // Area 1 at 50 (rows 50..63): stop 63 - 6.5 = 56.5, truncated to 56.
    EXPECT_EQ(rowsOfColour(image, 34, 45, 66, kLevel), (std::vector<int>{57, 59, 61, 63}));
    EXPECT_TRUE(rowsOfColour(image, 34, 75, 95, kLevel).empty()) << "people at 0";

    // The marker points right from x = 0 at the messages area.
    const QColor highlight = bar->palette().color(QPalette::Highlight);
    EXPECT_EQ(image.pixelColor(3, 24).rgb(), highlight.rgb());
    EXPECT_EQ(image.pixelColor(0, 18).rgb(), QColor(6, 0, 0).rgb());
    EXPECT_NE(image.pixelColor(3, 86).rgb(), highlight.rgb());

    // The bar stands right of the frame, overlapping it by offsets.x.
    EXPECT_EQ(bar->offsets().x, 8);
    EXPECT_TRUE(testing::eventually(
        [&] { return bar->frameGeometry().left() == frame.frameGeometry().right() + 1 - 8; }));
    EXPECT_TRUE(testing::eventually([&] {
        return bar->frameGeometry().top() == frame.frameGeometry().top() + 43 + 20 + 4 + 19 + 6;
    }));
}

TEST_F(SignalBarTest, MirroredBesideAFloatingFrame) {
    frame.restoreState(record(kEdgeFloating));
    auto bar = makeBar();
    bar->setLevel(0, 100);
    bar->setSelectedLegend(1);
    QImage image = bar->grab().toImage();
    testing::saveScreenshot(*bar, "signalbar-floating");
    EXPECT_EQ(rowsOfColour(image, 5, 15, 35, kLevel),
              (std::vector<int>{21, 23, 25, 27, 29, 31, 33}));
    const QColor highlight = bar->palette().color(QPalette::Highlight);
    EXPECT_EQ(image.pixelColor(34 + 4, 48 + 6).rgb(), highlight.rgb());
    EXPECT_TRUE(testing::eventually(
        [&] { return bar->frameGeometry().left() == frame.frameGeometry().left() + 8 - 41; }));
}

TEST_F(SignalBarTest, ShapeHoldsTheAreasAndCutsTheRoundedSide) {
    auto bar = makeBar();
    for (int side : {kEdgeLeft, kEdgeRight}) {
        bar->setSide(side);
        const QRegion& shape = bar->shape();
        for (const DMUI_CHotArea& area : bar->model().areas()) {
            for (const Rect& r : {area.bounds, area.levelRect}) {
                QRect rect(r.left, r.top, r.width(), r.height());
                EXPECT_TRUE(QRegion(rect).subtracted(shape).isEmpty())
                    << "side " << side << " rect " << r.left << "," << r.top;
            }
        }
        // The straight side is whole; the rounded one is cut at its corners.
        int straight = side == kEdgeLeft ? 1 : 39;
        int rounded = side == kEdgeLeft ? 38 : 2;
        EXPECT_TRUE(shape.contains(QPoint(straight, 1))) << side;
        EXPECT_TRUE(shape.contains(QPoint(straight, 107))) << side;
        EXPECT_FALSE(shape.contains(QPoint(rounded, 1))) << side;
        EXPECT_FALSE(shape.contains(QPoint(rounded, 107))) << side;
    }
}

TEST_F(SignalBarTest, RestingOnTheBarRevealsTheHiddenFrame) {
    frame.restoreState(record(kEdgeRight));
    shell.advance(kSlideDuration);
    EXPECT_TRUE(testing::eventually([&] { return !frame.appBar().isAnimating(); }));
    ASSERT_FALSE(frame.appBar().isShown());
    auto bar = makeBar();

    // A rest shorter than the delay: the cursor has gone when it ends.
    moveMouse(*bar, QPoint(20, 20));
    ASSERT_TRUE(bar->model().revealPending());
    setCursor(*bar, QPoint(200, 20));
    EXPECT_TRUE(testing::eventually([&] { return !bar->model().revealPending(); }));
    EXPECT_FALSE(frame.appBar().isShown());

    setCursor(*bar, QPoint(20, 20));
    moveMouse(*bar, QPoint(21, 20));
    EXPECT_TRUE(testing::eventually([&] { return frame.appBar().isShown(); }));
    ASSERT_FALSE(shell.raised.empty());
    EXPECT_EQ(shell.raised.back(), frame.barWindowId());
}

TEST_F(SignalBarTest, LeavingAnAreaClearsItsHighlight) {
    auto bar = makeBar();
    setCursor(*bar, QPoint(20, 50));
    moveMouse(*bar, QPoint(20, 50));
    ASSERT_TRUE(bar->model().areas()[1].highlighted);
    QTest::qWait(3 * SignalBarModel::kHoverDelay);
    EXPECT_TRUE(bar->model().areas()[1].highlighted) << "the cursor is still there";
    setCursor(*bar, QPoint(300, 50));
    EXPECT_TRUE(testing::eventually([&] { return !bar->model().areas()[1].highlighted; }));
}

TEST_F(SignalBarTest, ClickShowsTheLegendAndCloseIsIgnored) {
    frame.restoreState(record(kEdgeLeft));
    auto bar = makeBar();
    QTest::mouseClick(bar.get(), Qt::LeftButton, {}, QPoint(10, 80));
    EXPECT_EQ(host.commands.sent, (std::vector<int>{kCmdShowPeople}));
    EXPECT_EQ(bar->model().selectedIndex(), 2);
    QImage image = bar->grab().toImage();
    const QColor highlight = bar->palette().color(QPalette::Highlight);
    EXPECT_EQ(image.pixelColor(3, 86).rgb(), highlight.rgb()) << "marker moved down to y 80";

    QTest::mouseClick(bar.get(), Qt::LeftButton, {}, QPoint(20, 103));
    EXPECT_EQ(host.commands.sent.size(), 1u) << "outside the areas";

    EXPECT_FALSE(bar->close());
    EXPECT_TRUE(bar->isVisible());
}

TEST_F(SignalBarTest, DraggingTheBarDragsTheFrame) {
    frame.restoreState(record(kEdgeFloating));
    auto bar = makeBar();
    QPoint frameStart = frame.frameGeometry().topLeft();
    QPoint barStart = bar->pos();

    QPoint grip(30, 103); // below the areas
    QTest::mousePress(bar.get(), Qt::LeftButton, {}, grip);
    moveMouse(*bar, grip + QPoint(-50, 30), Qt::LeftButton);
    EXPECT_TRUE(testing::eventually([&] { return bar->pos() == barStart + QPoint(-50, 30); }));
    EXPECT_TRUE(testing::eventually(
        [&] { return frame.frameGeometry().topLeft() == frameStart + QPoint(-50, 30); }));
    EXPECT_EQ(frame.appBar().pendingEdge(), kEdgeFloating) << "still inside the work area";
    QTest::mouseRelease(bar.get(), Qt::LeftButton, {}, bar->mapFromGlobal(QCursor::pos()));
    EXPECT_EQ(frame.appBar().pendingEdge(), kEdgeNone);
    EXPECT_EQ(frame.state().floatingRect.left, frameStart.x() - 50);
}

TEST_F(SignalBarTest, OffsetsWaitForTheFirstPane) {
    host.header.reset();
    auto bar = makeBar();
    int before = bar->frameGeometry().top() - frame.frameGeometry().top();
    EXPECT_EQ(before, 43 + 4 + 19 + 6);
    host.header = 20;
    bar->positionBar(true);
    EXPECT_TRUE(testing::eventually(
        [&] { return bar->frameGeometry().top() - frame.frameGeometry().top() == before + 20; }));
}

} // namespace
} // namespace orvane::app
