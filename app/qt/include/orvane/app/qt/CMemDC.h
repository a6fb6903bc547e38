#pragma once

#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <optional>

namespace orvane::app {

// Draws one paint's area off screen and puts the result on the target in
// one step when it goes, so custom-drawn controls do not flicker. Draw
// through painter() with the target's own coordinates. A printer is drawn
// on directly. A supplied pixmap is drawn into instead of a new one.
class CMemDC {
public:
    CMemDC(QPainter& target, const QRect& area, QPixmap* supplied = nullptr);
    ~CMemDC();
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

    QPainter& painter() { return offScreen_ ? *memory_ : target_; }
    bool offScreen() const { return offScreen_; }
    // The pixmap this object made; null when it draws into a supplied one or
    // straight on the target.
    const QPixmap* createdPixmap() const { return created_ ? &*created_ : nullptr; }

private:
    QPainter& target_;
    QRect area_;
    bool offScreen_;
    std::optional<QPixmap> created_;
    QPixmap* pixmap_ = nullptr;
    std::optional<QPainter> memory_;
};

} // namespace orvane::app
