// What every widget test relies on: the fixed offscreen screen and the
// program's font.

#include "Screenshot.h"
#include "orvane/app/qt/ProgramFont.h"

#include <QApplication>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <gtest/gtest.h>

namespace orvane::app {
namespace {

TEST(TestEnvironmentTest, ScreenIsTheFixedOffscreenOne) {
    EXPECT_EQ(QGuiApplication::platformName(), "offscreen");
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->geometry(), QRect(0, 0, 1024, 768));
    EXPECT_EQ(screen->logicalDotsPerInch(), 96);
}

TEST(TestEnvironmentTest, WindowsDialogFontsMapToDejaVuSans) {
    for (const char* family : {"MS Sans Serif", "Tahoma"}) {
        const QFontInfo info(QFont(family, 8));
        EXPECT_EQ(info.family(), kProgramFontFamily) << family;
    }
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), kProgramFontFamily);
}

TEST(TestEnvironmentTest, ScreenshotsAreWritten) {
    QLabel label("Orvane");
    label.resize(120, 30);
    EXPECT_FALSE(testing::saveScreenshot(label, "environment-label").isEmpty());
}

} // namespace
} // namespace orvane::app
