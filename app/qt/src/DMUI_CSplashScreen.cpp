#include "orvane/app/qt/DMUI_CSplashScreen.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>

namespace orvane::app {
namespace {

QPointer<DMUI_CSplashScreen>& splashWindow() {
    static QPointer<DMUI_CSplashScreen> window;
    return window;
}

std::function<void()>& connectDialogRunner() {
    static std::function<void()> runner;
    return runner;
}

QWidget*& pendingParent() {
    static QWidget* parent = nullptr;
    return parent;
}

} // namespace

SplashScreenModel& DMUI_CSplashScreen::state() {
    static SplashScreenModel splash({
        [] { return create(pendingParent()); },
        [] { destroy(); },
        [] {
            if (connectDialogRunner()) {
                connectDialogRunner()();
            }
        },
    });
    return splash;
}

void DMUI_CSplashScreen::enableSplashScreen(bool enable) {
    state().enableSplashScreen(enable);
}

void DMUI_CSplashScreen::holdSplashScreen(bool hold) {
    state().holdSplashScreen(hold);
}

void DMUI_CSplashScreen::showSplashScreen(QWidget* parent) {
    pendingParent() = parent;
    state().showSplashScreen();
    pendingParent() = nullptr;
}

void DMUI_CSplashScreen::hideSplashScreen() {
    state().hideSplashScreen();
}

void DMUI_CSplashScreen::giveUpWaiting() {
    state().giveUpWaiting();
}

bool DMUI_CSplashScreen::preTranslateAppMessage(const QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
        return state().onInput();
    default:
        return false;
    }
}

void DMUI_CSplashScreen::setConnectDialogRunner(std::function<void()> runner) {
    connectDialogRunner() = std::move(runner);
}

DMUI_CSplashScreen* DMUI_CSplashScreen::current() {
    return splashWindow();
}

DMUI_CSplashScreen::DMUI_CSplashScreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      picture_(kPictureResource) {
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::ArrowCursor);
    timer_.setInterval(SplashScreenModel::kTickMs);
    connect(&timer_, &QTimer::timeout, this, [] { state().onTick(); });
}

bool DMUI_CSplashScreen::create(QWidget* parent) {
    auto* splash = new DMUI_CSplashScreen(parent);
    if (splash->picture_.isNull()) {
        delete splash;
        return false;
    }
    splash->setFixedSize(splash->picture_.width(), splash->picture_.height());
    // Centred on the owner, or on the screen without one.
    const QRect area = parent != nullptr && parent->isVisible()
                           ? parent->frameGeometry()
                           : QGuiApplication::primaryScreen()->geometry();
    splash->move(area.center() - QPoint(splash->width() / 2, splash->height() / 2));
    splashWindow() = splash;
    splash->show();
    splash->repaint();
    splash->timer_.start();
    return true;
}

void DMUI_CSplashScreen::destroy() {
    if (DMUI_CSplashScreen* splash = splashWindow()) {
        splash->timer_.stop();
        splashWindow() = nullptr;
        QWidget* owner = splash->parentWidget();
        splash->close();
        if (owner != nullptr) {
            owner->update();
        }
    }
}

void DMUI_CSplashScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    picture_.draw(painter, 0, 0, picture_.width(), picture_.height(), 0, 0, picture_.width(),
                  picture_.height());
}

} // namespace orvane::app
