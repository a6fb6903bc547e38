// The focus switcher's window as a person would see it: not at all (it lies
// off the screen and has no task-bar entry), yet shown, enabled and holding
// the keyboard focus in its edit.

#include "FocusWindow.h"

#include "Screenshot.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace orvane::focus {
namespace {

TEST(FocusWindowTest, IsAShownEnabledToolWindowOffEveryScreenWithTheFocusInItsEdit) {
    FocusWindow window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    EXPECT_EQ(window.windowType(), Qt::Tool);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isEnabled());
    EXPECT_TRUE(window.windowTitle().isEmpty());
    EXPECT_EQ(window.pos(), QPoint(-1000, -1000));
    EXPECT_EQ(window.size(), QSize(100, 100));
    for (const QScreen* screen : QGuiApplication::screens()) {
        EXPECT_FALSE(screen->geometry().intersects(window.frameGeometry()))
            << screen->name().toStdString();
    }
    EXPECT_EQ(window.edit()->geometry(), window.rect());
    EXPECT_TRUE(window.edit()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), window.edit());

    // Focus taken away and given back to the window lands in the edit again.
    window.edit()->clearFocus();
    window.setFocus();
    EXPECT_TRUE(window.edit()->hasFocus());
    app::testing::saveScreenshot(window, "foreturn-window");
}

TEST(FocusWindowTest, TheEditCoversTheWholeClientAreaAfterEveryResize) {
    FocusWindow window;
    window.show();
    const QSize sizes[] = {{300, 40}, {1, 1}, {100, 100}, {640, 480}};
    for (const QSize& size : sizes) {
        window.resize(size);
        EXPECT_EQ(window.edit()->geometry(), QRect(QPoint(0, 0), size))
            << size.width() << "x" << size.height();
    }
}

} // namespace
} // namespace orvane::focus
