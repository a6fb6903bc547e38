// The Qt desktop on the fixed offscreen screen.

#include "orvane/app/qt/QtDesktopShell.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace orvane::app {
namespace {

TEST(QtDesktopShellTest, ScreenAndWorkAreaAreThePrimaryScreens) {
    QtDesktopShell shell;
    EXPECT_EQ(shell.screenRect(), (Rect{0, 0, 1024, 768}));
    Rect work = shell.workArea();
    EXPECT_EQ(work, (Rect{0, 0, 1024, 768}));
    EXPECT_GT(shell.metrics().captionHeight, 0);
}

TEST(QtDesktopShellTest, TopmostKeepsAShownWindowShownAndInPlace) {
    QtDesktopShell shell;
    QWidget window;
    window.setGeometry(100, 120, 300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    WindowId id = QtDesktopShell::idOf(&window);

    shell.setTopmost(id, true);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry(), QRect(100, 120, 300, 200));

    shell.setTopmost(id, false);
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.isVisible());
}

TEST(QtDesktopShellTest, ForegroundOwnerAndMargins) {
    QtDesktopShell shell;
    QWidget owner;
    owner.setGeometry(50, 60, 200, 100);
    QWidget dialog(&owner, Qt::Dialog);
    EXPECT_EQ(shell.ownerOf(QtDesktopShell::idOf(&dialog)), QtDesktopShell::idOf(&owner));
    EXPECT_EQ(shell.ownerOf(QtDesktopShell::idOf(&owner)), 0u);
    EXPECT_EQ(shell.ownerOf(0), 0u);

    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    EXPECT_TRUE(shell.bringToForeground(QtDesktopShell::idOf(&owner)));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    EXPECT_EQ(shell.foregroundWindow(), QtDesktopShell::idOf(&owner));

    // The offscreen desktop draws frames around its windows.
    FrameMargins margins = shell.frameMargins(QtDesktopShell::idOf(&owner));
    EXPECT_GT(margins.top, 0);
    EXPECT_GE(margins.left, 0);
    EXPECT_EQ(shell.frameMargins(0).top, 0);
}

} // namespace
} // namespace orvane::app
