#include "orvane/app/qt/DMUI_CSignalBar.h"

#include "orvane/app/qt/DMUI_CApplicationBar.h"
#include "orvane/app/qt/QtGeometry.h"
#include "orvane/app/qt/X11Window.h"

#include <QCloseEvent>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace orvane::app {

namespace {

constexpr int kNormalPictures = 1017;
constexpr int kHotPictures = 1018;
const QColor kLevelColour(179, 73, 70);
const QColor kMarkerPen(6, 0, 0);

// Cubic Bezier segments through 3k + 1 points.
QPainterPath curveThrough(const std::vector<Point>& points) {
    QPainterPath path(toQPoint(points.front()));
    for (std::size_t i = 1; i + 2 < points.size(); i += 3) {
        path.cubicTo(toQPoint(points[i]), toQPoint(points[i + 1]), toQPoint(points[i + 2]));
    }
    return path;
}

} // namespace

DMUI_CSignalBar::DMUI_CSignalBar(DMUI_CApplicationBar& frame, SignalBarHost& host)
    // Above the frame, which stays above the other windows while docked: a
    // window manager stacks the frame's own windows only within its layer.
    : QWidget(&frame, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), frame_(frame),
      host_(host), model_(timers_, frame.effectiveEdge()), normalImages_(kNormalPictures),
      hotImages_(kHotPictures) {
    setObjectName(QStringLiteral("DMUI_CSignalBar"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(SignalBarModel::kWidth, SignalBarModel::kHeight);
    setMouseTracking(true);
    revealTimer_.setInterval(SignalBarModel::kHoverDelay);
    hoverTimer_.setInterval(SignalBarModel::kHoverDelay);
    connect(&revealTimer_, &QTimer::timeout, this,
            [this] { timerRanOut(SignalBarModel::kRevealTimer); });
    connect(&hoverTimer_, &QTimer::timeout, this,
            [this] { timerRanOut(SignalBarModel::kHoverTimer); });
    buildRegion();
    buildBackground();
}

DMUI_CSignalBar::~DMUI_CSignalBar() = default;

SignalBarOffsets DMUI_CSignalBar::currentOffsets() {
    if (offsets_.isComputed()) {
        return offsets_;
    }
    std::optional<int> header = host_.currentHeaderHeight();
    SignalBarOffsets offsets = signalBarOffsets(frame_.shell().metrics(), host_.getToolbarHeight(),
                                                header.value_or(0), host_.frameHasMenu());
    // Before the first legend there is no header to measure: these offsets
    // serve until there is one.
    if (header.has_value()) {
        offsets_ = offsets;
    }
    return offsets;
}

void DMUI_CSignalBar::positionBar(bool move) {
    SignalBarOffsets offsets = currentOffsets();
    if (!move) {
        return;
    }
    Point at = signalBarPosition(toRect(frame_.barPlace()), frame_.effectiveEdge(), offsets);
    if (pos() != toQPoint(at)) {
        QWidget::move(at.x, at.y);
    }
}

void DMUI_CSignalBar::followBar() {
    Point at = frameBesideSignalBar(toRect(frameGeometry()), toRect(frame_.frameGeometry()),
                                    frame_.effectiveEdge(), currentOffsets());
    if (frame_.frameGeometry().topLeft() != toQPoint(at)) {
        frame_.move(at.x, at.y);
    }
}

void DMUI_CSignalBar::setSide(int edge) {
    model_.setSide(edge);
    buildRegion();
    buildBackground();
    update();
}

void DMUI_CSignalBar::refresh() {
    buildBackground();
    offsets_ = SignalBarOffsets{};
    positionBar(true);
    update();
}

void DMUI_CSignalBar::setLevel(int index, int level) {
    if (model_.setLevel(index, level)) {
        update();
    }
}

void DMUI_CSignalBar::setSelectedLegend(int index) {
    model_.setSelectedLegend(index);
    update();
}

void DMUI_CSignalBar::buildRegion() {
    QPainterPath path = curveThrough(SignalBarModel::outline(model_.side()));
    path.closeSubpath();
    shape_ = QRegion(path.toFillPolygon().toPolygon());
    setMask(shape_);
}

QColor DMUI_CSignalBar::colourOf(SystemColour colour) const {
    switch (colour) {
    case SystemColour::ButtonHighlight:
        return palette().color(QPalette::Light);
    case SystemColour::ButtonShadow:
        return palette().color(QPalette::Dark);
    case SystemColour::DarkShadow:
        return palette().color(QPalette::Shadow);
    case SystemColour::Window:
        return palette().color(QPalette::Base);
    case SystemColour::Highlight:
        return palette().color(QPalette::Highlight);
    default:
        return palette().color(QPalette::Button);
    }
}

void DMUI_CSignalBar::buildBackground() {
    background_ = QPixmap(SignalBarModel::kWidth, SignalBarModel::kHeight);
    background_.fill(colourOf(SystemColour::ButtonFace));
    QPainter painter(&background_);
    for (const SignalBarStroke& stroke : SignalBarModel::backgroundStrokes(model_.side())) {
        painter.setPen(QPen(colourOf(stroke.colour), 1));
        if (stroke.curve) {
            painter.drawPath(curveThrough(stroke.points));
        } else {
            painter.drawLine(toQPoint(stroke.points[0]), toQPoint(stroke.points[1]));
        }
    }
}

void DMUI_CSignalBar::paintEvent(QPaintEvent*) {
    QPixmap buffer = background_;
    {
        QPainter painter(&buffer);
        const auto& areas = model_.areas();
        for (std::size_t i = 0; i < areas.size(); ++i) {
            const DMUI_CHotArea& area = areas[i];
            if (area.commandId == 0) {
                continue;
            }
            const Rect& r = area.levelRect;
            for (int y : SignalBarModel::levelRows(r, model_.level(static_cast<int>(i)))) {
                painter.fillRect(r.left, y, r.width(), 1, kLevelColour);
            }
        }
        for (std::size_t i = 0; i < areas.size(); ++i) {
            const DMUI_CHotArea& area = areas[i];
            const DMUI_C32BitTgaBitmap& pictures = area.highlighted ? hotImages_ : normalImages_;
            int size = SignalBarModel::kPictureSize;
            pictures.draw(painter, area.bounds.left, area.bounds.top + 2, size, size,
                          size * static_cast<int>(i), 0, size, size);
        }
        QPolygon marker;
        for (Point p : SignalBarModel::marker(model_.side())) {
            marker << toQPoint(p);
        }
        marker.translate(toQPoint(model_.markerPosition()));
        painter.setPen(QPen(kMarkerPen, 1));
        painter.setBrush(colourOf(SystemColour::Highlight));
        painter.drawPolygon(marker);
    }
    QPainter(this).drawPixmap(0, 0, buffer);
}

void DMUI_CSignalBar::mousePressEvent(QMouseEvent* event) {
    QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton && model_.areaAt(toPoint(p)) < 0) {
        // Outside the areas the bar is dragged, and the frame with it.
        dragging_ = true;
        dragOffset_ = event->globalPosition().toPoint() - pos();
    }
    event->accept();
}

void DMUI_CSignalBar::mouseMoveEvent(QMouseEvent* event) {
    QPoint global = event->globalPosition().toPoint();
    if (dragging_) {
        QWidget::move(global - dragOffset_);
        followBar();
        frame_.appBar().onMoving(Point{global.x(), global.y()});
        return;
    }
    model_.trackHover(toPoint(event->position().toPoint()));
}

void DMUI_CSignalBar::enterEvent(QEnterEvent* event) {
    // The bar may come to a pointer at rest (it follows the frame): that
    // reveals the frame as a pointer moved onto it does.
    QWidget::enterEvent(event);
    if (!dragging_) {
        model_.trackHover(toPoint(event->position().toPoint()));
    }
}

void DMUI_CSignalBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (dragging_) {
        dragging_ = false;
        frame_.appBar().onExitSizeMove();
        return;
    }
    int command = model_.click(toPoint(event->position().toPoint()));
    if (command != 0) {
        host_.commandTarget().sendCommand(command);
        // The chosen legend is shown: a hidden frame slides out with it.
        frame_.appBar().slide(true);
        frame_.setFocus();
    }
}

void DMUI_CSignalBar::focusInEvent(QFocusEvent* event) {
    frame_.forceForeground();
    frame_.setFocus();
    QWidget::focusInEvent(event);
}

void DMUI_CSignalBar::closeEvent(QCloseEvent* event) {
    event->ignore();
}

void DMUI_CSignalBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The handle of the docked frame is wherever the person works: on every
    // desktop. Told before the window is mapped (the window manager reads it
    // then; it forgets it when the bar is hidden).
    x11SetOnEveryDesktop(*this, true);
}

void DMUI_CSignalBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        buildBackground();
        update();
    }
}

void DMUI_CSignalBar::Timers::startTimer(int id, int milliseconds) {
    QTimer& timer = id == SignalBarModel::kRevealTimer ? bar.revealTimer_ : bar.hoverTimer_;
    timer.start(milliseconds);
}

void DMUI_CSignalBar::Timers::killTimer(int id) {
    QTimer& timer = id == SignalBarModel::kRevealTimer ? bar.revealTimer_ : bar.hoverTimer_;
    timer.stop();
}

void DMUI_CSignalBar::Timers::invalidate() {
    bar.update();
}

void DMUI_CSignalBar::timerRanOut(int id) {
    Point cursor = frame_.shell().cursorPos();
    // Against the bar's place as the X server shows it: the bar follows the
    // frame, and reports of places it has since left reach Qt late.
    const QPoint at = x11ClientTopLeft(*this).value_or(geometry().topLeft());
    QPoint local = QPoint(cursor.x, cursor.y) - at;
    if (model_.onTimer(id, toPoint(local))) {
        frame_.appBar().slide(true);
    }
}

} // namespace orvane::app
