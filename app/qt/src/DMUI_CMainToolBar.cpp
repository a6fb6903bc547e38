#include "orvane/app/qt/DMUI_CMainToolBar.h"

#include "orvane/app/ProgramStrings.h"
#include "orvane/app/qt/MainToolBarHost.h"
#include "orvane/app/qt/QtGeometry.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

namespace orvane::app {

namespace {

constexpr int kNormalImage = 154;
constexpr int kHotImage = 155;
constexpr int kDisabledImage = 156;
const QColor kStripeColour(73, 107, 168);

int legendOf(int command) {
    switch (command) {
    case kCmdShowMessages:
        return 0;
    case kCmdShowFiles:
        return 1;
    case kCmdShowPeople:
        return 2;
    default:
        return -1;
    }
}

// The text after the line break of a command string.
QString toolTipOf(int id) {
    QString text = QString::fromStdU16String(loadString(id));
    int brk = text.indexOf(QLatin1Char('\n'));
    return brk < 0 ? text : text.mid(brk + 1);
}

} // namespace

DMUI_CMainToolBar::DMUI_CMainToolBar(MainToolBarHost& host, const DMUI_CSettings& settings,
                                     QWidget* parent)
    : QToolBar(parent), host_(host), settings_(settings), normalImage_(kNormalImage),
      hotImage_(kHotImage), disabledImage_(kDisabledImage) {
    setObjectName(QStringLiteral("DMUI_CMainToolBar"));
    setMovable(false);
    setFloatable(false);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

bool DMUI_CMainToolBar::create() {
    loadButtons();
    combo_ = host_.createCombo(this);
    if (combo_ == nullptr) {
        return false;
    }
    QFont font(QStringLiteral("Microsoft Sans Serif"));
    font.setPixelSize(11);
    combo_->setFont(font);
    combo_->setToolTip(QString::fromStdU16String(loadString(kComboId)));
    placeCombo();
    combo_->show();
    return true;
}

void DMUI_CMainToolBar::loadButtons() {
    set_ = toolBarButtons(settings_.advancedUI != 0);
    hotCommand_ = 0;
    pressedCommand_ = 0;
    setFixedHeight(set_.height());
    placeCombo();
    updateGeometry();
    update();
}

void DMUI_CMainToolBar::setLevel(int index, int level) {
    // Each part of a legend reports its level again, mostly unchanged.
    if (index < 0 || index >= static_cast<int>(levels_.size()) || levels_[index] == level) {
        return;
    }
    levels_[index] = level;
    update();
}

bool DMUI_CMainToolBar::isButtonChecked(int command) const {
    auto it = checked_.find(command);
    return it != checked_.end() && it->second;
}

void DMUI_CMainToolBar::setButtonChecked(int command, bool checked) {
    checked_[command] = checked;
    update();
}

QString DMUI_CMainToolBar::toolTipAt(QPoint pos) const {
    if (combo_ != nullptr && combo_->geometry().contains(pos)) {
        return combo_->toolTip();
    }
    const ToolBarButton* button = buttonAt(pos);
    return button == nullptr ? QString() : toolTipOf(button->command);
}

QSize DMUI_CMainToolBar::sizeHint() const {
    int width = set_.buttons.empty() ? 0 : set_.buttons.back().rect.right;
    return QSize(width + kToolBarComboGap + 200, set_.height());
}

bool DMUI_CMainToolBar::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QString text = toolTipAt(help->pos());
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return QToolBar::event(event);
}

void DMUI_CMainToolBar::paintEvent(QPaintEvent*) {
    // Drawn off screen first, so the buttons never flicker while levels
    // change.
    QPixmap buffer(size() * devicePixelRatioF());
    buffer.setDevicePixelRatio(devicePixelRatioF());
    buffer.fill(palette().color(QPalette::Button));
    {
        QPainter painter(&buffer);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(0, height() - 1, width() - 1, height() - 1);
        for (const ToolBarButton& button : set_.buttons) {
            if (button.command == 0) {
                continue;
            }
            paintButtonFrame(painter, button);
            int legend = legendOf(button.command);
            if (legend >= 0) {
                paintLegendButton(painter, button, legend);
            } else {
                paintToggleButton(painter, button);
            }
        }
    }
    QPainter(this).drawPixmap(0, 0, buffer);
}

CommandState DMUI_CMainToolBar::stateOf(const ToolBarButton& button) const {
    CommandState state = host_.commandTarget().commandState(button.command);
    if (button.checkBox) {
        state.checked = isButtonChecked(button.command);
    }
    return state;
}

void DMUI_CMainToolBar::paintButtonFrame(QPainter& painter, const ToolBarButton& button) {
    // A flat button shows an edge only while hot, pressed or checked.
    CommandState state = stateOf(button);
    bool sunken = state.checked || pressedCommand_ == button.command;
    bool raised = !sunken && state.enabled && hotCommand_ == button.command;
    if (!sunken && !raised) {
        return;
    }
    QRect r = toQRect(button.rect).adjusted(0, 0, -1, -1);
    if (state.checked && pressedCommand_ != button.command) {
        painter.fillRect(r, palette().color(QPalette::Midlight));
    }
    QColor topLeft = palette().color(sunken ? QPalette::Dark : QPalette::Light);
    QColor bottomRight = palette().color(sunken ? QPalette::Light : QPalette::Dark);
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

void DMUI_CMainToolBar::paintLegendButton(QPainter& painter, const ToolBarButton& button,
                                          int legend) {
    CommandState state = stateOf(button);
    bool pressed = state.checked || pressedCommand_ == button.command;
    LegendButtonPaint paint = legendButtonPaint(button.rect, legend, pressed, levels_[legend]);
    const DMUI_C32BitTgaBitmap& picture =
        image(hotCommand_ == button.command ? ToolBarImage::Hot : ToolBarImage::Normal);
    picture.draw(painter, paint.picture.x, paint.picture.y, kToolBarPicture, kToolBarPicture,
                 paint.sourceX, 0, kToolBarPicture, kToolBarPicture);
    if (paint.stripeRight <= paint.stripeLeft) {
        return;
    }
    for (int y : paint.stripeRows) {
        painter.fillRect(paint.stripeLeft, y - 1, paint.stripeRight - paint.stripeLeft, 2,
                         kStripeColour);
    }
}

void DMUI_CMainToolBar::paintToggleButton(QPainter& painter, const ToolBarButton& button) {
    CommandState state = stateOf(button);
    Point at = toggleButtonPicture(button.rect);
    const DMUI_C32BitTgaBitmap& picture =
        image(toggleButtonImage(state.enabled, hotCommand_ == button.command));
    picture.draw(painter, at.x, at.y, kToolBarPicture, kToolBarPicture,
                 toggleButtonSource(button.command, state.checked), 0, kToolBarPicture,
                 kToolBarPicture);
}

const DMUI_C32BitTgaBitmap& DMUI_CMainToolBar::image(ToolBarImage kind) const {
    switch (kind) {
    case ToolBarImage::Hot:
        return hotImage_;
    case ToolBarImage::Disabled:
        return disabledImage_;
    default:
        return normalImage_;
    }
}

void DMUI_CMainToolBar::resizeEvent(QResizeEvent* event) {
    QToolBar::resizeEvent(event);
    placeCombo();
}

void DMUI_CMainToolBar::placeCombo() {
    if (combo_ == nullptr) {
        return;
    }
    Rect r = toolBarComboRect(set_, width());
    // The list drops below the box, so the box itself keeps its own height.
    int height = std::min(r.height(), combo_->sizeHint().height());
    combo_->setGeometry(r.left, r.top, std::max(r.width(), 0), height);
}

const ToolBarButton* DMUI_CMainToolBar::buttonAt(QPoint pos) const {
    for (const ToolBarButton& b : set_.buttons) {
        if (b.command != 0 && b.rect.contains(Point{pos.x(), pos.y()})) {
            return &b;
        }
    }
    return nullptr;
}

void DMUI_CMainToolBar::mousePressEvent(QMouseEvent* event) {
    const ToolBarButton* button = buttonAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || button == nullptr || !stateOf(*button).enabled) {
        QToolBar::mousePressEvent(event);
        return;
    }
    pressedCommand_ = button->command;
    update();
}

void DMUI_CMainToolBar::mouseMoveEvent(QMouseEvent* event) {
    const ToolBarButton* button = buttonAt(event->position().toPoint());
    int hot = button == nullptr ? 0 : button->command;
    if (hot != hotCommand_) {
        hotCommand_ = hot;
        update();
    }
    QToolBar::mouseMoveEvent(event);
}

void DMUI_CMainToolBar::mouseReleaseEvent(QMouseEvent* event) {
    int pressed = pressedCommand_;
    pressedCommand_ = 0;
    update();
    const ToolBarButton* button = buttonAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || pressed == 0 || button == nullptr ||
        button->command != pressed) {
        QToolBar::mouseReleaseEvent(event);
        return;
    }
    if (button->checkBox) {
        setButtonChecked(pressed, !isButtonChecked(pressed));
    }
    host_.commandTarget().sendCommand(pressed);
}

void DMUI_CMainToolBar::leaveEvent(QEvent* event) {
    if (hotCommand_ != 0) {
        hotCommand_ = 0;
        update();
    }
    QToolBar::leaveEvent(event);
}

void DMUI_CMainToolBar::focusInEvent(QFocusEvent* event) {
    host_.bringFrameToFront();
    QToolBar::focusInEvent(event);
}

} // namespace orvane::app
