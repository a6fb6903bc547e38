#pragma once

#include "orvane/app/SplashScreenModel.h"
#include "orvane/app/qt/DMUI_C32BitTgaBitmap.h"

#include <QTimer>
#include <QWidget>
#include <functional>

namespace orvane::app {

// The start-up picture, at most one, on top of everything while the main
// frame builds itself and connects (rules in SplashScreenModel).
class DMUI_CSplashScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPictureResource = 149;

    static void enableSplashScreen(bool enable);
    static void holdSplashScreen(bool hold);
    static void showSplashScreen(QWidget* parent);
    static void hideSplashScreen();
    // A held splash makes way for the connect dialog now.
    static void giveUpWaiting();
    // The first look at every input event of the application: true when the
    // event dismissed the splash and must go no further.
    static bool preTranslateAppMessage(const QEvent* event);
    // What runs after the splash was held for 20 seconds: the frame's
    // connect dialog.
    static void setConnectDialogRunner(std::function<void()> runner);

    // The splash window while it exists (for tests).
    static DMUI_CSplashScreen* current();
    static SplashScreenModel& state();
    const QTimer& timer() const { return timer_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit DMUI_CSplashScreen(QWidget* parent);
    static bool create(QWidget* parent);
    static void destroy();

    DMUI_C32BitTgaBitmap picture_;
    QTimer timer_;
};

} // namespace orvane::app
