#include "orvane/app/qt/CMemDC.h"

#include <QPaintDevice>

namespace orvane::app {

CMemDC::CMemDC(QPainter& target, const QRect& area, QPixmap* supplied)
    : target_(target), area_(area),
      offScreen_(target.device() == nullptr || target.device()->devType() != QInternal::Printer) {
    if (!offScreen_) {
        return;
    }
    if (supplied != nullptr && !supplied->isNull()) {
        pixmap_ = supplied;
    } else {
        const qreal ratio = target.device() != nullptr ? target.device()->devicePixelRatioF() : 1;
        created_.emplace(area_.size() * ratio);
        created_->setDevicePixelRatio(ratio);
        pixmap_ = &*created_;
    }
    memory_.emplace(pixmap_);
    memory_->setFont(target.font());
    memory_->setPen(target.pen());
    memory_->setBrush(target.brush());
    memory_->translate(-area_.topLeft());
}

CMemDC::~CMemDC() {
    if (!offScreen_) {
        return;
    }
    memory_.reset();
    // Only the area is copied, also from a larger supplied pixmap.
    const qreal ratio = pixmap_->devicePixelRatio();
    target_.drawPixmap(QRectF(area_), *pixmap_,
                       QRectF(0, 0, area_.width() * ratio, area_.height() * ratio));
}

} // namespace orvane::app
