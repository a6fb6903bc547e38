// The auto-hiding bar on a real X display with a window manager (openbox),
// as a user runs it: docked at the right edge and hidden, nothing of the
// frame stays on the screen, and the signal bar, its handle, is seen above
// every other window.

#include "ClosedPort.h"
#include "FrameFactory.h"
#include "RegistryScope.h"
#include "Screenshot.h"
#include "orvane/app/KVRX_CRegistry.h"
#include "orvane/app/qt/DMUI_CMessageLegendFrame.h"
#include "orvane/app/qt/DMUI_CSignalBar.h"
#include "orvane/app/qt/DMUI_CSplashScreen.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <gtest/gtest.h>
#include <orvane/rpc/ServerAddress.h>
#include <vestrel/ReleasePool.h>
#include <vestrel/testing/ScopedVariable.h>
#include <vestrel/testing/TempFolder.h>
#include <xcb/xcb.h>

namespace orvane::app {
namespace {

struct RecordingDisplay : ErrorDisplay {
    void showError(vestrel::BaseError* error) override { shown.push_back(error->getId()); }
    std::vector<std::u16string> shown;
};

class AutoHideX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        KVRX_CRegistry settings;
        ASSERT_TRUE(settings.open(u"Orvane\\Settings", u"Vestrel"));
        ASSERT_TRUE(settings.writeDword(u"AdvancedUI", 1));
        // The pointer away from the right edge, where the bar docks.
        QCursor::setPos(10, 700);
        CActiveWindowApp::Options options;
        options.createFrame = testing::createFrameWith(
            [] {
                DMUI_CMessageLegendFrame::Options frameOptions;
                frameOptions.serverUrl = localServerUrl(testing::closedPort());
                frameOptions.helperHooks.helperWindowExists = [] { return true; };
                frameOptions.pause = [](std::chrono::milliseconds) {};
                return frameOptions;
            },
            frame);
        options.errorDisplay = &display;
        options.lockFolder = runtime.path();
        app = std::make_unique<CActiveWindowApp>(std::move(options));
        ASSERT_TRUE(app->initInstance({}));
        ASSERT_NE(frame, nullptr);
        DMUI_CSplashScreen::hideSplashScreen();
    }
    void TearDown() override {
        if (app) {
            app->exitInstance();
        }
    }

    vestrel::testing::TempFolder runtime{"/tmp"};
    vestrel::testing::ScopedVariable runtimeVariable{"ORVANE_RUNTIME_DIR", runtime.path().c_str()};
    vestrel::testing::ScopedVariable portVariable{"ORVANE_STANDIN_PORT", nullptr};
    testing::RegistryScope registry;
    vestrel::ReleasePool pool;
    RecordingDisplay display;
    std::unique_ptr<CActiveWindowApp> app;
    DMUI_CMessageLegendFrame* frame = nullptr;
};

// The screen's pixels where the window is, against the window's own.
int pixelsShownOf(QWidget& window, const QImage& screen) {
    const QImage own = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = window.geometry().topLeft();
    int same = 0;
    for (int y = 0; y < own.height(); ++y) {
        for (int x = 0; x < own.width(); ++x) {
            const QPoint p = at + QPoint(x, y);
            const bool inShape = window.mask().isEmpty() || window.mask().contains(QPoint(x, y));
            if (screen.rect().contains(p) && inShape && screen.pixel(p) == own.pixel(x, y)) {
                ++same;
            }
        }
    }
    return same;
}

// Whether the X server shows the window now.
bool mappedOnDisplay(QWidget& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const QWindow* native = window.windowHandle();
    if (x11 == nullptr || native == nullptr) {
        return false;
    }
    xcb_connection_t* c = x11->connection();
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        c, xcb_get_window_attributes(c, static_cast<xcb_window_t>(native->winId())), nullptr);
    const bool mapped = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return mapped;
}

// Docked at the right edge at first start and hidden, nothing of the frame
// is on the screen: only the signal bar's part is left, seen whole.
TEST_F(AutoHideX11Test, HiddenAtTheRightEdgeOnlyTheSignalBarStaysOnScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    frame->showFrame();
    ASSERT_EQ(frame->barState().edge, kEdgeRight);
    DMUI_CSignalBar* handle = frame->signalBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return handle->isVisible(); }, 5000));
    QWidget* window = frame;
    const auto hidden = [&] {
        return !frame->appBar().isAnimating() && !frame->appBar().isShown() &&
               !mappedOnDisplay(*window);
    };
    ASSERT_TRUE(QTest::qWaitFor(hidden, 10000)) << "hidden at first start";

    QImage shot;
    const auto handleSeen = [&] {
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
            QImage::Format_RGB32);
        const QRect part = handle->geometry().intersected(screen);
        return pixelsShownOf(*handle, shot) > part.width() * part.height() / 2;
    };
    EXPECT_TRUE(QTest::qWaitFor(handleSeen, 5000)) << "the signal bar is not seen whole";
    const QImage away = testing::saveDisplayScreenshot(QStringLiteral("autohide-hidden-right-x11"));
    EXPECT_EQ(pixelsShownOf(*frame, away), 0) << "part of the hidden frame is on the screen";
    EXPECT_GT(handle->geometry().intersected(screen).width(), 20);
}

} // namespace
} // namespace orvane::app
