#include "orvane/app/qt/DMUI_CApplicationBar.h"

#include "orvane/app/qt/QtDesktopShell.h"
#include "orvane/app/qt/QtGeometry.h"
#include "orvane/app/qt/X11Window.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <algorithm>

namespace orvane::app {

namespace {

// Frames of a slide come this often; where the bar stands in each is
// decided by the desktop's clock, not by the number of frames.
constexpr int kFrameInterval = 10;
// How many of the program's own recent placements are remembered.
constexpr std::size_t kExpectedMoves = 64;

} // namespace

DMUI_CApplicationBar::DMUI_CApplicationBar(DesktopShell& shell, DMUI_CSettings& settings,
                                           QWidget* parent)
    : QMainWindow(parent), shell_(shell), model_(*this, shell, settings) {
    model_.windowCreated();
    barTimer_.setInterval(kBarTimerInterval);
    connect(&barTimer_, &QTimer::timeout, this, [this] { model_.onTimer(); });
    barTimer_.start();
    moveEnd_.setSingleShot(true);
    moveEnd_.setInterval(kMoveSettleMs);
    connect(&moveEnd_, &QTimer::timeout, this, [this] {
        if (shell_.isPrimaryButtonDown()) {
            moveEnd_.start(); // still held: the move goes on
            return;
        }
        managerMoving_ = false;
        model_.onExitSizeMove();
    });
    frameTimer_.setInterval(kFrameInterval);
    connect(&frameTimer_, &QTimer::timeout, this, [this] {
        if (!model_.animationFrame()) {
            frameTimer_.stop();
        }
    });
}

DMUI_CApplicationBar::~DMUI_CApplicationBar() = default;

void DMUI_CApplicationBar::setParameters(int edgeFlags, int widthStep, int heightStep) {
    model_.setParameters(edgeFlags, widthStep, heightStep);
    // The desktop sizes the window in these steps.
    setSizeIncrement(std::max(widthStep, 1), std::max(heightStep, 1));
}

WindowId DMUI_CApplicationBar::barWindowId() const {
    return QtDesktopShell::idOf(this);
}

Rect DMUI_CApplicationBar::barWindowRect() const {
    return toRect(frameGeometry());
}

void DMUI_CApplicationBar::expectMoveTo(QPoint frameTopLeft) {
    expectedMoves_.push_back(frameTopLeft);
    if (expectedMoves_.size() > kExpectedMoves) {
        expectedMoves_.pop_front();
    }
}

void DMUI_CApplicationBar::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    const QPoint at = frameGeometry().topLeft();
    if (hiddenAt_ && at != *hiddenAt_) {
        // The window manager's last correction of a place it no longer
        // holds (it keeps part of every window it manages on the screen, and
        // gives a withdrawn window back where it had corrected it to): the
        // hidden bar goes back beyond the edge, where nothing redirects it.
        expectMoveTo(*hiddenAt_);
        move(*hiddenAt_);
        return;
    }
    const auto own = std::find(expectedMoves_.begin(), expectedMoves_.end(), at);
    if (own != expectedMoves_.end()) {
        // Confirmed; the places asked for before it are past.
        expectedMoves_.erase(expectedMoves_.begin(), own + 1);
        return;
    }
    if (dragging_ || !isVisible() || model_.isAnimating()) {
        return;
    }
    if (!managerMoving_ && !shell_.isPrimaryButtonDown()) {
        // The window manager's own correction of a place the bar asked
        // for (it keeps windows partly on the screen), not a drag.
        return;
    }
    // Moved by the window manager, as by a drag of the title bar: the same
    // steps as a drag of the client area, the end read from the moves
    // stopping.
    if (!managerMoving_) {
        managerMoving_ = true;
        model_.onEnterSizeMove();
    }
    model_.onMoving(shell_.cursorPos());
    moveEnd_.start();
}

void DMUI_CApplicationBar::placeBarWindow(const Rect& rect) {
    // A window manager keeps part of every window it manages on the
    // screen: a bar hidden wholly beyond the screen's edge is taken off it
    // instead, and comes back with its next place on the screen.
    const QRect screen = toQRect(shell_.screenRect());
    const QRect placed(rect.left, rect.top, rect.width(), rect.height());
    const bool onScreen = placed.intersects(screen);
    hiddenAt_.reset();
    if (!onScreen && isVisible()) {
        hiddenAt_ = placed.topLeft();
    }
    expectMoveTo(QPoint(rect.left, rect.top));
    QRect frame = frameGeometry();
    QRect client = geometry();
    int extraWidth = frame.width() - client.width();
    int extraHeight = frame.height() - client.height();
    move(rect.left, rect.top);
    resize(rect.width() - extraWidth, rect.height() - extraHeight);
    if (onScreen) {
        x11RestoreWindow(*this);
    } else if (hiddenAt_) {
        x11WithdrawWindow(*this);
    }
}

void DMUI_CApplicationBar::repaintTopLevels() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible()) {
            w->update();
        }
    }
}

void DMUI_CApplicationBar::startAnimationFrames() {
    frameTimer_.start();
}

void DMUI_CApplicationBar::focusBarWindow() {
    activateWindow();
    setFocus();
}

void DMUI_CApplicationBar::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        model_.onActivate(isActiveWindow());
    }
}

void DMUI_CApplicationBar::enterEvent(QEnterEvent* event) {
    model_.onNonClientMouseMove();
    QMainWindow::enterEvent(event);
}

void DMUI_CApplicationBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QMainWindow::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    model_.onEnterSizeMove();
    event->accept();
}

void DMUI_CApplicationBar::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        QMainWindow::mouseMoveEvent(event);
        return;
    }
    QPoint cursor = event->globalPosition().toPoint();
    expectMoveTo(cursor - dragOffset_);
    move(cursor - dragOffset_);
    model_.onMoving(Point{cursor.x(), cursor.y()});
    event->accept();
}

void DMUI_CApplicationBar::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton) {
        QMainWindow::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    model_.onExitSizeMove();
    event->accept();
}

} // namespace orvane::app
