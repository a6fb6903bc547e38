#include "orvane/app/qt/KVRX_CStaticLink.h"

#include "orvane/app/LinkTarget.h"

#include <QApplication>
#include <QMouseEvent>

namespace orvane::app {

KVRX_CStaticLink::KVRX_CStaticLink(QWidget* parent)
    : QLabel(parent), opener_(defaultDesktopOpener()) {
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
}

bool KVRX_CStaticLink::drawsAsLink() const {
    return pixmap().isNull() && picture().isNull() && movie() == nullptr;
}

void KVRX_CStaticLink::click() {
    if (target.isEmpty()) {
        target = text();
    }
    if (!isAllowedLinkTarget(target.toStdU16String()) || !opener_ ||
        !opener_(QUrl(target, QUrl::StrictMode))) {
        QApplication::beep();
        return;
    }
    visited = true;
    update();
}

void KVRX_CStaticLink::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        click();
    }
    QLabel::mouseReleaseEvent(event);
}

void KVRX_CStaticLink::paintEvent(QPaintEvent* event) {
    if (drawsAsLink()) {
        QFont underlined = font();
        underlined.setUnderline(true);
        if (QLabel::font() != underlined) {
            setFont(underlined);
        }
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, visited ? visitedColour : unvisitedColour);
        if (palette() != colours) {
            setPalette(colours);
        }
    }
    QLabel::paintEvent(event);
}

} // namespace orvane::app
