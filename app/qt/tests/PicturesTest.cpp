// The TGA pictures, off-screen drawing and the splash screen.

#include "Screenshot.h"
#include "orvane/app/qt/CMemDC.h"
#include "orvane/app/qt/DMUI_C32BitTgaBitmap.h"
#include "orvane/app/qt/DMUI_CSplashScreen.h"
#include "orvane/app/qt/ListImages.h"

#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace orvane::app {
namespace {

TEST(DMUI_C32BitTgaBitmapTest, DrawsBlendedAndEmptyPicturesDrawNothing) {
    DMUI_C32BitTgaBitmap icon(128);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.width(), 32);
    EXPECT_EQ(icon.image().format(), QImage::Format_ARGB32_Premultiplied);

    QImage canvas(32, 32, QImage::Format_ARGB32);
    canvas.fill(QColor(255, 0, 255));
    {
        QPainter painter(&canvas);
        EXPECT_TRUE(icon.draw(painter, 0, 0, 32, 32, 0, 0, 32, 32));
    }
    // The icon is a disc: its corner is transparent, its middle opaque white.
    EXPECT_EQ(canvas.pixelColor(0, 0), QColor(255, 0, 255));
    EXPECT_EQ(canvas.pixelColor(16, 16), QColor(255, 255, 255));

    DMUI_C32BitTgaBitmap missing(4711);
    EXPECT_TRUE(missing.isNull());
    QPainter painter(&canvas);
    EXPECT_FALSE(missing.draw(painter, 0, 0, 32, 32, 0, 0, 32, 32));
}

// The lists' 16 px pictures have as many pixels as the screen shows: on a
// 2x screen (the suite's second run of this test) 32 of them, not 16 scaled
// up.
TEST(ListImagesTest, ListIconsAreDrawnAtTheScreensPixelRatio) {
    ListImages images;
    images.appendBuiltIn(BuiltInIcon::person);
    images.appendFileTypeIcon(u"txt");
    const qreal ratio = qGuiApp->devicePixelRatio();
    for (const QPixmap& picture :
         {images.image(IconList::message, 0), images.image(IconList::message, 1),
          images.image(IconList::person, 0), images.image(IconList::noun, 0),
          images.image(IconList::noun, 1)}) {
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.devicePixelRatio(), ratio);
        EXPECT_EQ(picture.deviceIndependentSize().width(), 16);
        EXPECT_EQ(picture.width(), qRound(16 * ratio));
    }
}

TEST(CMemDCTest, DrawsOffScreenAndCopiesTheAreaAtTheEnd) {
    QImage target(40, 40, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    {
        CMemDC memory(painter, QRect(10, 10, 20, 20));
        EXPECT_TRUE(memory.offScreen());
        ASSERT_NE(memory.createdPixmap(), nullptr);
        memory.painter().fillRect(QRect(10, 10, 20, 20), Qt::blue);
        memory.painter().fillRect(QRect(0, 0, 40, 40).translated(25, 25), Qt::red);
        EXPECT_EQ(target.pixelColor(15, 15), QColor(Qt::white)) << "nothing shows before the end";
    }
    painter.end();
    EXPECT_EQ(target.pixelColor(15, 15), QColor(Qt::blue));
    EXPECT_EQ(target.pixelColor(27, 27), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(32, 32), QColor(Qt::white)) << "only the area is copied";
}

TEST(CMemDCTest, ASuppliedPixmapIsUsedNotMade) {
    QImage target(20, 20, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPixmap supplied(20, 20);
    QPainter painter(&target);
    {
        CMemDC memory(painter, QRect(0, 0, 10, 10), &supplied);
        EXPECT_EQ(memory.createdPixmap(), nullptr);
        memory.painter().fillRect(QRect(0, 0, 10, 10), Qt::green);
    }
    painter.end();
    EXPECT_EQ(target.pixelColor(5, 5), QColor(Qt::green));
    EXPECT_EQ(target.pixelColor(15, 15), QColor(Qt::white));
}

// Reaches a widget the way the application's event filter sees events.
bool pressKey(QWidget& widget) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    if (DMUI_CSplashScreen::preTranslateAppMessage(&press)) {
        return false;
    }
    QApplication::sendEvent(&widget, &press);
    return true;
}

TEST(DMUI_CSplashScreenTest, ShowsThePictureForFiveSecondsUnlessAKeyComesFirst) {
    DMUI_CSplashScreen::enableSplashScreen(true);
    DMUI_CSplashScreen::showSplashScreen(nullptr);
    DMUI_CSplashScreen* splash = DMUI_CSplashScreen::current();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->size(), QSize(477, 300));
    // Centred on the screen, give or take the rounding of an odd size.
    EXPECT_LE((splash->geometry().topLeft() - QPoint(273, 234)).manhattanLength(), 1);
    EXPECT_EQ(splash->timer().interval(), 5000);
    EXPECT_TRUE(splash->timer().isActive());
    const QImage picture = splash->grab().toImage();
    EXPECT_EQ(picture.pixelColor(150, 140), QColor(255, 255, 255)) << "the orbit's centre";
    testing::saveScreenshot(*splash, "splash");

    QLineEdit mainWindow;
    mainWindow.show();
    DMUI_CSplashScreen::holdSplashScreen(true);
    EXPECT_TRUE(pressKey(mainWindow)) << "held: the key reaches the main window";
    EXPECT_EQ(mainWindow.text(), "a");
    EXPECT_NE(DMUI_CSplashScreen::current(), nullptr);

    DMUI_CSplashScreen::holdSplashScreen(false);
    EXPECT_FALSE(pressKey(mainWindow)) << "the key only hides the splash";
    EXPECT_EQ(mainWindow.text(), "a");
    EXPECT_EQ(DMUI_CSplashScreen::current(), nullptr);
    DMUI_CSplashScreen::enableSplashScreen(false);
}

} // namespace
} // namespace orvane::app
