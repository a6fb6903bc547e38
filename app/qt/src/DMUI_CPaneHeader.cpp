#include "orvane/app/qt/DMUI_CPaneHeader.h"

#include "orvane/app/qt/QtTextMeasurer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace orvane::app {

namespace {

// How near a divider the pointer must be to grab it.
constexpr int kGrip = 3;

} // namespace

QFont DMUI_CPaneHeader::headerFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(12);
    return font;
}

DMUI_CPaneHeader::DMUI_CPaneHeader(LegendChildWndModel& pane, QWidget* parent)
    : QWidget(parent), pane_(pane), header_(*pane.header()) {
    setFont(headerFont());
    setMouseTracking(true);
    setFixedHeight(PaneHeaderModel::kHeight);
    // The change is turned into percentages after the current event, as a
    // posted message would be.
    header_.setPoster([this] {
        QTimer::singleShot(0, this, [this] {
            header_.columnsChanged();
            update();
            if (ListView* list = pane_.list()->view()) {
                list->invalidate();
            }
        });
    });
}

DMUI_CPaneHeader::~DMUI_CPaneHeader() {
    header_.setPoster(nullptr);
}

int DMUI_CPaneHeader::dividerAt(int x) const {
    for (int i = header_.columnCount() - 1; i >= 0; --i) {
        if (std::abs(header_.itemRight(i) - x) <= kGrip) {
            return i;
        }
    }
    return -1;
}

int DMUI_CPaneHeader::columnAt(int x) const {
    for (int i = 0; i < header_.columnCount(); ++i) {
        if (x >= header_.itemLeft(i) && x < header_.itemRight(i)) {
            return i;
        }
    }
    return -1;
}

void DMUI_CPaneHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    header_.setWidth(width());
}

void DMUI_CPaneHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& colours = palette();
    p.fillRect(rect(), colours.color(QPalette::Button));
    for (int i = 0; i < header_.columnCount(); ++i) {
        const Rect item{header_.itemLeft(i), 0, header_.itemRight(i), height()};
        if (item.width() <= 0) {
            continue;
        }
        // A push button: light top and left, dark bottom and right.
        const QRect r(item.left, item.top, item.width(), item.height());
        p.setPen(colours.color(QPalette::Light));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(colours.color(QPalette::Dark));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());

        SortArrow arrow;
        const Rect t = header_.titleRect(i, item, &arrow);
        p.setPen(colours.color(QPalette::Light));
        for (std::size_t k = 1; k < arrow.light.size(); ++k) {
            p.drawLine(arrow.light[k - 1].x, arrow.light[k - 1].y, arrow.light[k].x,
                       arrow.light[k].y);
        }
        p.setPen(colours.color(QPalette::Dark));
        for (std::size_t k = 1; k < arrow.dark.size(); ++k) {
            p.drawLine(arrow.dark[k - 1].x, arrow.dark[k - 1].y, arrow.dark[k].x, arrow.dark[k].y);
        }
        const QRect title(t.left, t.top, std::max(t.width(), 0), t.height());
        const QString text = toQString(header_.columnName(i));
        p.setPen(colours.color(QPalette::ButtonText));
        p.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   fontMetrics().elidedText(text, Qt::ElideRight, title.width()));
    }
    if (tracking_ >= 0) {
        p.setPen(colours.color(QPalette::Text));
        p.drawLine(trackX_, 0, trackX_, height());
    }
}

void DMUI_CPaneHeader::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const int x = event->position().toPoint().x();
    tracking_ = dividerAt(x);
    trackX_ = x;
    pressedColumn_ = tracking_ >= 0 ? -1 : columnAt(x);
}

void DMUI_CPaneHeader::mouseMoveEvent(QMouseEvent* event) {
    const int x = event->position().toPoint().x();
    if (tracking_ >= 0) {
        trackX_ = std::max(x, header_.itemLeft(tracking_));
        update();
        return;
    }
    setCursor(dividerAt(x) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void DMUI_CPaneHeader::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const int x = event->position().toPoint().x();
    if (tracking_ >= 0) {
        const int column = tracking_;
        tracking_ = -1;
        pane_.endTrack();
        header_.setItemWidth(column,
                             std::max(x, header_.itemLeft(column)) - header_.itemLeft(column));
        update();
        return;
    }
    if (pressedColumn_ >= 0 && pressedColumn_ == columnAt(x)) {
        pane_.sortClick(pressedColumn_);
    }
    pressedColumn_ = -1;
}

void DMUI_CPaneHeader::mouseDoubleClickEvent(QMouseEvent* event) {
    const int divider = dividerAt(event->position().toPoint().x());
    if (event->button() == Qt::LeftButton && divider >= 0) {
        tracking_ = -1;
        pane_.dividerDoubleClick(divider);
        return;
    }
    mousePressEvent(event);
}

} // namespace orvane::app
