#include "orvane/app/qt/DMUI_CApplicationBar.h"

#include "orvane/app/qt/QtDesktopShell.h"
#include "orvane/app/qt/QtGeometry.h"
#include "orvane/app/qt/X11Window.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>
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
    // Started only while the bar docks or slides (runBarTimer).
    barTimer_.setInterval(kBarTimerInterval);
    connect(&barTimer_, &QTimer::timeout, this, [this] {
        ++barTimerTicks_;
        if (!managerMoving_ && managerDragStarted()) {
            beginManagerMove();
        } else if (!managerMoving_) {
            model_.onTimer();
        }
    });
    moveEnd_.setSingleShot(true);
    moveEnd_.setInterval(kMoveSettleMs);
    connect(&moveEnd_, &QTimer::timeout, this, &DMUI_CApplicationBar::followManagerMove);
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
    return toRect(barPlace());
}

QRect DMUI_CApplicationBar::barPlace() const {
    if (hiddenBeforeShown_) {
        return *hiddenBeforeShown_;
    }
    if (hiddenAt_) {
        return *hiddenAt_;
    }
    return frameGeometry();
}

void DMUI_CApplicationBar::expectMoveTo(QPoint frameTopLeft) {
    expectedMoves_.push_back(frameTopLeft);
    if (expectedMoves_.size() > kExpectedMoves) {
        expectedMoves_.pop_front();
    }
    askedPlaces_.push_back(frameTopLeft);
    if (askedPlaces_.size() > kExpectedMoves) {
        askedPlaces_.pop_front();
    }
}

void DMUI_CApplicationBar::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    fitUnframedSize();
    const QPoint at = frameGeometry().topLeft();
    const auto own = std::find(expectedMoves_.begin(), expectedMoves_.end(), at);
    // Qt reports a place the bar asks for at once and the window manager's
    // confirmations of earlier places after it, each when it gets to it:
    // those are out of date, even while the X server shows the window there
    // (the later places are yet to come), as is a place of another's the X
    // server has since left.
    const bool asked =
        std::find(askedPlaces_.begin(), askedPlaces_.end(), at) != askedPlaces_.end();
    placeCurrent_ = asked ? at == askedPlaces_.back() : placeOnDisplay() == geometry().topLeft();
    if (hiddenAt_ && at != hiddenAt_->topLeft()) {
        // The window manager's last correction of a place it no longer
        // holds (it keeps part of every window it manages on the screen, and
        // gives a withdrawn window back where it had corrected it to): the
        // hidden bar goes back beyond the edge, where nothing redirects it.
        placeCurrent_ = false;
        expectMoveTo(hiddenAt_->topLeft());
        move(hiddenAt_->topLeft());
        return;
    }
    if (own != expectedMoves_.end()) {
        // Confirmed; the places asked for before it are past. It stays
        // expected itself: Qt reports the place asked for at once and the
        // X server's confirmation after, with those of earlier places
        // between.
        expectedMoves_.erase(expectedMoves_.begin(), own);
        return;
    }
    if (asked && !placeCurrent_) {
        // The window manager's late confirmation of an earlier place of the
        // bar's own, which the X server may show until it gets to the later
        // ones: not a move of its own, even with the pointer on the title bar.
        return;
    }
    if (dragging_ || !isVisible() || model_.isAnimating()) {
        return;
    }
    if (!managerMoving_ && !shell_.isPrimaryButtonDown() &&
        (!pointerOnDecoration() || placeOnDisplay() != geometry().topLeft())) {
        // The window manager's own correction of a place the bar asked
        // for (it keeps windows partly on the screen), or the late report
        // of a place the X server has since left, not a drag. (The drop of
        // a drag it did not see start leaves the pointer on the title bar,
        // and the window where the X server shows it.)
        return;
    }
    // Moved by the window manager, as by a drag of the title bar: the same
    // steps as a drag of the client area, the end read from the moves
    // stopping.
    beginManagerMove();
    model_.onMoving(shell_.cursorPos());
    moveEnd_.start();
}

void DMUI_CApplicationBar::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!hiddenBeforeShown_) {
        return;
    }
    // Shown where the window manager keeps part of it on the screen: once
    // mapped, the bar is taken off the screen at its hidden place (no timer
    // comes to do it while the bar is hidden).
    QTimer::singleShot(0, this, [this] {
        if (hiddenBeforeShown_ && isVisible()) {
            placeBarWindow(toRect(*hiddenBeforeShown_));
        }
    });
}

bool DMUI_CApplicationBar::managerDragStarted() const {
    if (dragging_ || !isVisible() || model_.isAnimating() || !shell_.isPrimaryButtonDown()) {
        return false;
    }
    // The button held on the frame the window manager drew around the bar,
    // or the bar standing elsewhere than the window manager last said.
    if (pointerOnDecoration()) {
        return true;
    }
    const std::optional<QPoint> at = x11ClientTopLeft(*this);
    return at && *at != geometry().topLeft();
}

bool DMUI_CApplicationBar::pointerOnDecoration() const {
    const QPoint cursor = QCursor::pos();
    return frameGeometry().contains(cursor) && !geometry().contains(cursor);
}

void DMUI_CApplicationBar::beginManagerMove() {
    if (managerMoving_) {
        return;
    }
    managerMoving_ = true;
    settleChecks_ = 0;
    moveStart_ = placeOnDisplay();
    model_.onEnterSizeMove();
    moveEnd_.start();
}

QPoint DMUI_CApplicationBar::placeOnDisplay() const {
    return x11ClientTopLeft(*this).value_or(geometry().topLeft());
}

void DMUI_CApplicationBar::followManagerMove() {
    const QPoint at = placeOnDisplay();
    // A button held elsewhere (a click on another window) moves nothing:
    // the edge stays as it was.
    const bool moved = at != moveStart_;
    if (shell_.isPrimaryButtonDown()) {
        // Still held: the move goes on, the edge follows the pointer.
        if (moved) {
            model_.onMoving(shell_.cursorPos());
        }
        moveEnd_.start();
        return;
    }
    // Released: the window manager tells where it dropped the bar just
    // after; the drop is judged from there.
    if (at != geometry().topLeft() && ++settleChecks_ < kSettleChecks) {
        moveEnd_.start();
        return;
    }
    managerMoving_ = false;
    if (moved) {
        model_.onMoving(shell_.cursorPos());
    }
    model_.onExitSizeMove();
}

void DMUI_CApplicationBar::placeBarWindow(const Rect& rect) {
    // A window manager keeps part of every window it manages on the
    // screen: a bar hidden wholly beyond the screen's edge is taken off it
    // instead, and comes back with its next place on the screen.
    const QRect screen = toQRect(shell_.screenRect());
    const QRect placed(rect.left, rect.top, rect.width(), rect.height());
    const bool onScreen = placed.intersects(screen);
    hiddenAt_.reset();
    hiddenBeforeShown_.reset();
    if (!onScreen && isVisible()) {
        hiddenAt_ = placed;
    } else if (!onScreen) {
        hiddenBeforeShown_ = placed;
    }
    expectMoveTo(QPoint(rect.left, rect.top));
    if (hiddenAt_) {
        // Withdrawn before it is moved: the window manager lets go of it, so
        // the bar stands where it is put, and knows that place at once. (A
        // place asked of the window manager for a window it has yet to frame
        // is known only when it answers, late on a busy desktop: meanwhile
        // the signal bar would stand beside the place the bar slid from.)
        // The hidden bar keeps its size, and its frame's size is the one
        // asked for: what Qt knows of the frame's margins while the window
        // manager lets go of it is not to be trusted (the bar would come out
        // smaller), and a size waiting for the frame stays waiting.
        x11WithdrawWindow(*this);
        move(placed.topLeft());
        return;
    }
    if (placeUnframed(placed)) {
        if (!isVisible()) {
            return;
        }
    } else {
        placeFramed(placed);
    }
    if (onScreen) {
        x11RestoreWindow(*this);
    }
}

void DMUI_CApplicationBar::placeFramed(const QRect& placed) {
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    const int extraWidth = frame.width() - client.width();
    const int extraHeight = frame.height() - client.height();
    move(placed.topLeft());
    resize(placed.width() - extraWidth, placed.height() - extraHeight);
}

bool DMUI_CApplicationBar::placeUnframed(const QRect& placed) {
    // The widget learns its frame only once framed; its platform window may
    // know the frame's size before (and a place given the widget meanwhile
    // is the client's).
    QWindow* native = windowHandle();
    if (native == nullptr || frameGeometry() != geometry()) {
        unframedSize_.reset();
        return false;
    }
    // Before the window manager has framed the window its frame is not
    // known: the window manager puts the frame's corner where it is asked
    // to, and the size waits for the frame (fitUnframedSize). (A plain
    // move would put the client there, also while the window is shown and
    // the window manager has not yet framed it.) A window not shown keeps
    // its platform window's size apart from the widget's: both are told.
    resize(placed.size());
    native->resize(placed.size());
    native->setFramePosition(placed.topLeft());
    unframedSize_ = placed.size();
    return true;
}

void DMUI_CApplicationBar::fitUnframedSize() {
    const QWindow* native = windowHandle();
    if (!unframedSize_ || native == nullptr || native->frameMargins().isNull()) {
        return;
    }
    const QMargins m = native->frameMargins();
    const QSize frame = *unframedSize_;
    unframedSize_.reset();
    resize(frame.width() - m.left() - m.right(), frame.height() - m.top() - m.bottom());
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

void DMUI_CApplicationBar::runBarTimer(bool needed) {
    if (!needed) {
        barTimer_.stop();
    } else if (!barTimer_.isActive()) {
        barTimer_.start();
    }
}

void DMUI_CApplicationBar::focusBarWindow() {
    activateWindow();
    setFocus();
}

void DMUI_CApplicationBar::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) {
        return;
    }
    // A press on the title bar gives the bar the focus, or the window
    // manager takes it away while it holds the pointer for the drag: the
    // start of a move, not the user leaving the bar. (Lost to a click on
    // another program's window, the bar is not moved, and the timer hides
    // it once the button is released.)
    const bool lostWhileHeld = !isActiveWindow() && QApplication::activeWindow() == nullptr &&
                               shell_.isPrimaryButtonDown();
    if (managerMoving_ || lostWhileHeld || managerDragStarted()) {
        beginManagerMove();
        return;
    }
    // The window that is active now: the one activation went to when the
    // bar lost it.
    model_.onActivate(isActiveWindow(), QtDesktopShell::idOf(QApplication::activeWindow()));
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
