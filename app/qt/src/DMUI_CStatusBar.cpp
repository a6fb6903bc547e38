#include "orvane/app/qt/DMUI_CStatusBar.h"

#include "orvane/app/DMUI_CSettings.h"
#include "orvane/app/LevelStripes.h"

#include <QCloseEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace orvane::app {
namespace {

constexpr int kNormalImage = 154;
constexpr int kHotImage = 155;
constexpr int kPictureSize = 32;
const QColor kStripeColour(73, 107, 168);

Point toPoint(const QPoint& p) {
    return Point{p.x(), p.y()};
}

} // namespace

DMUI_CStatusBar::DMUI_CStatusBar(CommandTarget& commands, QWidget* frame, DMUI_CSettings& settings)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      commands_(commands), frame_(frame), settings_(settings), normalImage_(kNormalImage),
      hotImage_(kHotImage), cursor_([] { return QCursor::pos(); }) {
    setObjectName(QStringLiteral("DMUI_CStatusBar"));
    setWindowTitle(QString());
    setFixedSize(kClientWidth, kClientHeight);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    move(settings_.statusBarX, settings_.statusBarY);
    hoverTimer_.setInterval(StatusBarModel::kHoverTimerMs);
    connect(&hoverTimer_, &QTimer::timeout, this, &DMUI_CStatusBar::onHoverTimer);
    setOpacity(true);
}

void DMUI_CStatusBar::setOpacity(bool on) {
    previewOpacity(on ? settings_.statusTransparency : 100);
}

void DMUI_CStatusBar::previewOpacity(int percent) {
    setWindowOpacity(StatusBarModel::alphaForPercent(percent) / 255.0);
}

void DMUI_CStatusBar::setLevel(int index, int level) {
    if (model_.setLevel(index, level)) {
        update();
    }
}

void DMUI_CStatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    painter.setPen(QPen(kStripeColour, 1));
    const auto& buttons = StatusBarModel::buttons();
    for (int i = 0; i < StatusBarModel::kButtonCount; ++i) {
        const Rect& bar = buttons[i].bar;
        for (const int y : levelStripeRows(bar.top, bar.bottom, model_.level(i))) {
            painter.drawLine(bar.left, y, bar.right - 1, y);
            painter.drawLine(bar.left, y - 1, bar.right - 1, y - 1);
        }
        const DMUI_C32BitTgaBitmap& image = model_.hotIndex() == i ? hotImage_ : normalImage_;
        image.draw(painter, buttons[i].button.left, buttons[i].button.top + 2, kPictureSize,
                   kPictureSize, kPictureSize * i, 0, kPictureSize, kPictureSize);
    }
}

void DMUI_CStatusBar::mouseMoveEvent(QMouseEvent* event) {
    applyHover(model_.mouseMoved(toPoint(event->position().toPoint())));
}

void DMUI_CStatusBar::leaveEvent(QEvent*) {
    applyHover(model_.mouseLeft());
}

void DMUI_CStatusBar::onHoverTimer() {
    applyHover(model_.hoverTimer(toPoint(mapFromGlobal(cursor_()))));
}

void DMUI_CStatusBar::applyHover(const StatusBarModel::HoverChange& change) {
    if (change.startTimer) {
        hoverTimer_.start();
    }
    if (change.stopTimer) {
        hoverTimer_.stop();
    }
    if (change.repaint) {
        update();
    }
}

void DMUI_CStatusBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (const int command = StatusBarModel::commandAt(toPoint(event->position().toPoint()));
        command != 0) {
        commands_.sendCommand(command);
        if (frame_ != nullptr) {
            frame_->setFocus();
        }
        update();
    }
    if (frame_ != nullptr) {
        frame_->showNormal();
        frame_->raise();
        frame_->activateWindow();
    }
}

void DMUI_CStatusBar::moveEvent(QMoveEvent* event) {
    // A hidden window is moved only by the window manager letting it go.
    if (isVisible()) {
        rememberPlace(pos());
    }
    QWidget::moveEvent(event);
}

void DMUI_CStatusBar::setVisible(bool visible) {
    // A move reported before the window manager told the frame's size gave
    // the client's corner, and the frame's arrival moves nothing: the place
    // the window leaves is its frame's corner, read while the window manager
    // still frames it. Once it is hidden the frame may be gone, and with it
    // what tells the frame's corner from the client's.
    if (!visible && isVisible()) {
        if (const QWindow* native = windowHandle()) {
            rememberPlace(native->framePosition());
        }
    }
    QWidget::setVisible(visible);
}

void DMUI_CStatusBar::rememberPlace(QPoint frameTopLeft) {
    // Kept in memory; the settings are saved with the rest of them.
    settings_.statusBarX = frameTopLeft.x();
    settings_.statusBarY = frameTopLeft.y();
}

void DMUI_CStatusBar::closeEvent(QCloseEvent* event) {
    event->ignore();
    hide();
}

} // namespace orvane::app
