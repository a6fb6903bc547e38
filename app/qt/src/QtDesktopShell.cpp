#include "orvane/app/qt/QtDesktopShell.h"

#include "orvane/app/qt/QtGeometry.h"
#include "orvane/app/qt/X11Window.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <optional>

namespace orvane::app {

namespace {

QScreen* primary() {
    return QGuiApplication::primaryScreen();
}

} // namespace

QtDesktopShell::QtDesktopShell() {
    clock_.start();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        fullScreen_ = FullScreenFollower::connect(bars_);
    }
}

WindowId QtDesktopShell::idOf(const QWidget* widget) {
    return reinterpret_cast<WindowId>(widget);
}

QWidget* QtDesktopShell::widgetOf(WindowId window) {
    return reinterpret_cast<QWidget*>(window);
}

Rect QtDesktopShell::screenRect() const {
    QScreen* screen = primary();
    if (screen == nullptr) {
        return {};
    }
    QSize size = screen->geometry().size();
    return Rect{0, 0, size.width(), size.height()};
}

Rect QtDesktopShell::workArea() const {
    QScreen* screen = primary();
    if (screen == nullptr) {
        return {};
    }
    // Relative to the primary screen's corner, as screenRect is.
    QRect available = screen->availableGeometry().translated(-screen->geometry().topLeft());
    return toRect(available);
}

ShellMetrics QtDesktopShell::metrics() const {
    ShellMetrics m;
    if (QStyle* style = QApplication::style()) {
        m.captionHeight = style->pixelMetric(QStyle::PM_TitleBarHeight);
    }
    return m;
}

FrameMargins QtDesktopShell::frameMargins(WindowId window) const {
    const QWidget* w = widgetOf(window);
    if (w == nullptr || !w->isWindow()) {
        return {};
    }
    // The platform window knows its frame before it is first shown; the
    // widget learns it only then.
    if (const QWindow* handle = w->windowHandle()) {
        const QMargins m = handle->frameMargins();
        return FrameMargins{m.left(), m.top(), m.right(), m.bottom()};
    }
    QRect frame = w->frameGeometry();
    QRect client = w->geometry();
    return FrameMargins{client.left() - frame.left(), client.top() - frame.top(),
                        frame.right() - client.right(), frame.bottom() - client.bottom()};
}

Point QtDesktopShell::cursorPos() const {
    QPoint p = QCursor::pos();
    return Point{p.x(), p.y()};
}

bool QtDesktopShell::isCtrlDown() const {
    return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
}

bool QtDesktopShell::isPrimaryButtonDown() const {
    // The X server knows also of a drag the window manager holds the
    // pointer for. The desktop swaps the buttons of a left-handed mouse
    // before anyone sees them, so the primary button is always the first.
    if (const std::optional<bool> down = x11PrimaryButtonDown()) {
        return *down;
    }
    return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
}

std::uint32_t QtDesktopShell::tickCount() const {
    return static_cast<std::uint32_t>(clock_.elapsed());
}

WindowId QtDesktopShell::foregroundWindow() const {
    return idOf(QApplication::activeWindow());
}

WindowId QtDesktopShell::ownerOf(WindowId window) const {
    const QWidget* w = widgetOf(window);
    return w == nullptr ? 0 : idOf(w->parentWidget());
}

bool QtDesktopShell::bringToForeground(WindowId window) {
    QWidget* w = widgetOf(window);
    if (w == nullptr) {
        return false;
    }
    w->raise();
    w->activateWindow();
    return true;
}

void QtDesktopShell::setTopmost(WindowId window, bool topmost) {
    if (QWidget* w = widgetOf(window)) {
        setWindowFlagInPlace(*w, Qt::WindowStaysOnTopHint, topmost);
    }
}

void QtDesktopShell::setWindowFlagInPlace(QWidget& w, Qt::WindowType flag, bool on) {
    if (w.windowFlags().testFlag(flag) == on) {
        return;
    }
    Qt::WindowFlags flags = w.windowFlags();
    flags.setFlag(flag, on);
    // A window already on the screen is told in place (the window manager's
    // state and hints): making it anew would give it a new id, and the
    // window manager would hand the focus to another program's window
    // meanwhile.
    if (QWindow* native = w.windowHandle();
        native != nullptr && w.testAttribute(Qt::WA_WState_Created)) {
        w.overrideWindowFlags(flags);
        native->setFlags(flags);
        return;
    }
    // A window not made yet keeps the flag for when it is made; one that is
    // made anew comes back at the same client rectangle (the frame's position
    // alone would shift it by the frame while the new window's frame is
    // unknown), without taking the focus.
    const QRect place = w.geometry();
    const bool visible = w.isVisible();
    const bool noActivation = w.testAttribute(Qt::WA_ShowWithoutActivating);
    w.setWindowFlag(flag, on);
    w.setGeometry(place);
    if (visible) {
        w.setAttribute(Qt::WA_ShowWithoutActivating, true);
        w.show();
        w.setAttribute(Qt::WA_ShowWithoutActivating, noActivation);
    }
}

void QtDesktopShell::beep() {
    QApplication::beep();
}

} // namespace orvane::app
