// The frame on a real X display with a window manager (openbox), as a user
// runs it: at first start the status window stands clear of the frame where
// the window manager put them; the auto-hiding bar docked at the right edge
// and hidden leaves nothing of the frame on the screen, and the signal bar,
// its handle, is seen above every other window.

#include "FrameX11Fixture.h"
#include "orvane/app/SignalBarModel.h"
#include "orvane/app/qt/DMUI_CDocumentCombo.h"
#include "orvane/app/qt/DMUI_CLegendChildWnd.h"
#include "orvane/app/qt/QtGeometry.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace orvane::app {
namespace {

using testing::FrameX11Test;
using testing::mappedOnDisplay;
using testing::pixelsOnScreenOf;
using testing::pixelsShownOf;
using testing::placedOnDisplay;

std::string text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

// At first start the window manager shows the frame and its status window
// apart: the status window's buttons are all seen, none under the frame.
TEST_F(FrameX11Test, FirstStartTheStatusWindowStandsClearOfTheFrame) {
    // The pointer where neither window is, so that no button lights up.
    QCursor::setPos(0, QGuiApplication::primaryScreen()->geometry().bottom());
    ASSERT_NO_FATAL_FAILURE(start(false));
    frame->showFrame();
    DMUI_CStatusBar* status = frame->statusWindow();
    ASSERT_TRUE(status->isVisible()) << "the status window goes with the floating frame";
    std::optional<QRect> framePlace;
    std::optional<QRect> statusPlace;
    QImage shot;
    // Placed and drawn: the window manager framed both, and the screen shows
    // every pixel of the status window.
    const auto shown = [&] {
        framePlace = placedOnDisplay(*frame);
        statusPlace = placedOnDisplay(*status);
        if (!framePlace || !statusPlace) {
            return false;
        }
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
            QImage::Format_RGB32);
        return pixelsShownOf(*status, shot) == status->width() * status->height();
    };
    const bool seen = QTest::qWaitFor(shown, 10000);
    const QImage picture =
        testing::saveDisplayScreenshot(QStringLiteral("frame-with-status-window-x11"));
    ASSERT_TRUE(framePlace && statusPlace) << "the window manager did not show both windows";
    EXPECT_TRUE(seen) << "part of the status window is not seen: "
                      << pixelsShownOf(*status, picture) << " of "
                      << status->width() * status->height() << " pixels";
    EXPECT_FALSE(statusPlace->intersects(*framePlace))
        << "status window at " << text(*statusPlace) << ", frame at " << text(*framePlace);
    EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(*statusPlace))
        << text(*statusPlace);
}

// Docked at the right edge at first start and hidden, nothing of the frame
// is on the screen: only the signal bar is left, seen whole across the
// screen's right edge, where the program has it as soon as the frame hides
// (not beside a place the frame slid from, which a busy window manager
// reports late).
TEST_F(FrameX11Test, HiddenAtTheRightEdgeOnlyTheSignalBarStaysOnScreen) {
    // The pointer away from the right edge, where the bar docks.
    QCursor::setPos(10, 700);
    const QImage bare = testing::screenNow();
    ASSERT_NO_FATAL_FAILURE(start(true));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    frame->showFrame();
    ASSERT_EQ(frame->barState().edge, kEdgeRight);
    DMUI_CSignalBar* handle = frame->signalBar();
    // Hidden, and the X server shows the signal bar where the program put
    // it beside the frame.
    std::optional<QPoint> handleAt;
    const auto hidden = [&] {
        const Point beside =
            signalBarPosition(toRect(frame->barPlace()), frame->effectiveEdge(), handle->offsets());
        handleAt = x11ClientTopLeft(*handle);
        return !frame->appBar().isAnimating() && !frame->appBar().isShown() &&
               !mappedOnDisplay(*frame) && handle->isVisible() && mappedOnDisplay(*handle) &&
               handleAt == QPoint(beside.x, beside.y);
    };
    ASSERT_TRUE(QTest::qWaitFor(hidden, 10000)) << "hidden at first start";
    const QRect handleShown(*handleAt, handle->size());
    EXPECT_GT(frame->barPlace().left(), screen.right()) << "frame at " << text(frame->barPlace());
    EXPECT_TRUE(handleShown.left() < screen.right() && handleShown.right() >= screen.right())
        << "the signal bar is not at the edge: at " << text(handleShown) << ", frame at "
        << text(frame->barPlace());

    QImage shot;
    const auto onlyTheHandleSeen = [&] {
        shot = testing::screenNow();
        return testing::acrossTheRightEdge(*handle) &&
               pixelsShownOf(*handle, shot) == pixelsOnScreenOf(*handle, screen) &&
               testing::pixelsChangedOutside(bare, shot, handle->geometry()) == 0;
    };
    EXPECT_TRUE(QTest::qWaitFor(onlyTheHandleSeen, 10000))
        << "signal bar at " << text(handle->geometry()) << ", " << pixelsShownOf(*handle, shot)
        << " of its " << pixelsOnScreenOf(*handle, screen) << " pixels seen, "
        << testing::pixelsChangedOutside(bare, shot, handle->geometry())
        << " pixels of something else on the screen";
    testing::saveDisplayScreenshot(QStringLiteral("autohide-hidden-right-x11"));
}

// Docked and hidden at the right edge, under another program's window that
// covers the edge: the frame slides out over that window (as when the
// pointer rests on the signal bar) and is seen whole; once the other
// window is active again and the pointer has left, the frame slides away,
// and the signal bar is seen whole above the other window.
TEST_F(FrameX11Test, SlidesOutAboveAnotherWindowAndAwayAgain) {
    QCursor::setPos(10, 700);
    const QImage bare = testing::screenNow();
    ASSERT_NO_FATAL_FAILURE(start(true));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    frame->showFrame();
    DMUI_CSignalBar* handle = frame->signalBar();
    const auto hidden = [&] {
        return !frame->appBar().isAnimating() && !frame->appBar().isShown() &&
               !mappedOnDisplay(*frame) && handle->isVisible();
    };
    ASSERT_TRUE(QTest::qWaitFor(hidden, 10000)) << "hidden at first start";

    QWidget other;
    other.setWindowTitle(QStringLiteral("Another program"));
    other.setAutoFillBackground(true);
    other.setGeometry(screen.width() / 3, 40, screen.width() * 2 / 3, screen.height() - 80);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return placedOnDisplay(other) && QGuiApplication::focusWindow() == other.windowHandle();
        },
        10000))
        << "the other window is not shown and active";

    QImage shot;
    const auto seenWhole = [&](QWidget& window) {
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
            QImage::Format_RGB32);
        return pixelsShownOf(window, shot) == pixelsOnScreenOf(window, screen);
    };
    // The pointer on the signal bar, whose rest there slides the frame out.
    QCursor::setPos(handle->geometry().intersected(screen).center());
    frame->appBar().slide(true);
    const auto out = [&] {
        return !frame->appBar().isAnimating() && frame->appBar().isShown() &&
               placedOnDisplay(*frame) && seenWhole(*frame);
    };
    EXPECT_TRUE(QTest::qWaitFor(out, 10000))
        << "slid out: at " << frame->frameGeometry().x() << ", seen " << pixelsShownOf(*frame, shot)
        << " of " << frame->width() * frame->height() << " pixels";
    testing::saveDisplayScreenshot(QStringLiteral("autohide-slid-out-x11"));

    QCursor::setPos(screen.width() / 2, screen.height() / 2);
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor(hidden, 10000)) << "slid away";
    EXPECT_TRUE(QTest::qWaitFor([&] { return testing::acrossTheRightEdge(*handle); }, 10000))
        << "the signal bar is not at the edge: at " << text(handle->geometry());
    // Nothing of the frame is left on the screen: only the other window
    // (with what the window manager drew around it) and the signal bar
    // above it.
    const QRegion expected = QRegion(placedOnDisplay(other).value_or(QRect())) + handle->geometry();
    const auto onlyTheseSeen = [&] {
        return seenWhole(*handle) && testing::pixelsChangedOutside(bare, shot, expected) == 0;
    };
    EXPECT_TRUE(QTest::qWaitFor(onlyTheseSeen, 10000))
        << "the signal bar is seen by " << pixelsShownOf(*handle, shot) << " pixels, "
        << testing::pixelsChangedOutside(bare, shot, expected)
        << " pixels of something else on the screen";
    testing::saveDisplayScreenshot(QStringLiteral("autohide-away-again-x11"));
}

// The frame made active shows no caret: the focus is in the shown legend's
// list, not in the combo's edit field, whose caret would blink (and be
// repainted twice a second) while nobody types. So also when it becomes
// active again after another legend took the place of the one whose list
// had the focus. A click in the field gives it the focus and its caret.
TEST_F(FrameX11Test, AnActiveFrameHasNoCaretUntilItsTextFieldIsClicked) {
    QCursor::setPos(0, QGuiApplication::primaryScreen()->geometry().bottom());
    ASSERT_NO_FATAL_FAILURE(start(false));
    frame->showFrame();
    QWidget other;
    other.setWindowTitle(QStringLiteral("Another program"));
    other.setGeometry(20, 400, 300, 200);
    QLineEdit* field = frame->combo()->lineEdit();
    const auto activeWithoutCaret = [&](const char* what) {
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return placedOnDisplay(*frame) &&
                       QGuiApplication::focusWindow() == frame->QWidget::windowHandle() &&
                       QApplication::focusWidget() != nullptr;
            },
            10000))
            << what << ": the frame is not shown and active";
        QWidget* focused = QApplication::focusWidget();
        // The combo hands its focus on to its edit field.
        EXPECT_NE(focused, frame->combo()) << what << ": the combo's edit field has the focus";
        EXPECT_NE(focused, field) << what;
        EXPECT_EQ(qobject_cast<QLineEdit*>(focused), nullptr)
            << what << ": a text field has the focus";
    };
    ASSERT_NO_FATAL_FAILURE(activeWithoutCaret("first shown"));

    frame->showLegend(kPeopleLegend);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QGuiApplication::focusWindow() == other.windowHandle(); }, 10000))
        << "the other window does not become active";
    ASSERT_NO_FATAL_FAILURE(activeWithoutCaret("active again with another legend"));

    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 5000));
}

// The window manager's state of the window names the atom.
bool inWindowState(QWidget& window, const char* name) {
    return testing::listsAtom(window, "_NET_WM_STATE", name);
}

// Opening an item from a legend takes the bar off the top while the item's
// program comes up, and puts it back: the frame keeps its window (no new one
// is made, so the window manager hands the focus to no other program's
// window, whose document the watcher would make active) and the focus.
TEST_F(FrameX11Test, OpeningFromALegendKeepsTheFramesWindowAndTheFocus) {
    ASSERT_NO_FATAL_FAILURE(start(false));
    frame->showFrame();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return placedOnDisplay(*frame) &&
                   QGuiApplication::focusWindow() == frame->QWidget::windowHandle() &&
                   inWindowState(*frame, "_NET_WM_STATE_ABOVE");
        },
        10000))
        << "the frame is not shown on top and active";
    const WId before = frame->QWidget::windowHandle()->winId();

    // What a double-click on a row runs (here without a server to open it:
    // its error goes with the release pool).
    static_cast<void>(frame->singlePane(kFileLegend)->pane().openSelectedNouns());
    frame->setTopMost(false);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !inWindowState(*frame, "_NET_WM_STATE_ABOVE"); }, 10000));
    frame->setTopMost(true);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return inWindowState(*frame, "_NET_WM_STATE_ABOVE"); }, 10000));
    EXPECT_EQ(frame->QWidget::windowHandle()->winId(), before);
    EXPECT_TRUE(mappedOnDisplay(*frame));
    EXPECT_EQ(QGuiApplication::focusWindow(), frame->QWidget::windowHandle());
    EXPECT_TRUE(frame->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

} // namespace
} // namespace orvane::app
