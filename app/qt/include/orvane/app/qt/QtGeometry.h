#pragma once

// Points and rectangles between the core (right and bottom edges outside)
// and Qt.

#include "orvane/app/Geometry.h"

#include <QPoint>
#include <QRect>

namespace orvane::app {

inline QRect toQRect(const Rect& r) {
    return QRect(r.left, r.top, r.width(), r.height());
}
inline Rect toRect(const QRect& r) {
    return Rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}
inline QPoint toQPoint(Point p) {
    return QPoint(p.x, p.y);
}
inline Point toPoint(QPoint p) {
    return Point{p.x(), p.y()};
}

} // namespace orvane::app
