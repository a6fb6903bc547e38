#include "orvane/app/qt/DMUI_C32BitTgaBitmap.h"

#include "orvane/app/ProgramResources.h"
#include "orvane/app/TgaImage.h"

#include <QPainter>
#include <cstring>

namespace orvane::app {

DMUI_C32BitTgaBitmap::DMUI_C32BitTgaBitmap(int resourceId) {
    load(resourceId, true);
}

bool DMUI_C32BitTgaBitmap::load(int resourceId, bool premultiply) {
    image_ = QImage();
    const auto decoded = decodeTga(findTgaResource(resourceId), premultiply);
    if (!decoded) {
        return false;
    }
    // Blue, green, red, alpha in memory is Qt's 32-bit ARGB on a
    // little-endian machine.
    QImage image(decoded->width, decoded->height,
                 premultiply ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32);
    if (image.isNull()) {
        return false;
    }
    const int rowBytes = decoded->width * 4;
    for (int y = 0; y < decoded->height; ++y) {
        std::memcpy(image.scanLine(y), decoded->pixel(0, y), rowBytes);
    }
    image_ = std::move(image);
    return true;
}

bool DMUI_C32BitTgaBitmap::draw(QPainter& painter, int x, int y, int width, int height, int sourceX,
                                int sourceY, int sourceWidth, int sourceHeight) const {
    if (image_.isNull()) {
        return false;
    }
    const auto mode = painter.compositionMode();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QRect(x, y, width, height), image_,
                      QRect(sourceX, sourceY, sourceWidth, sourceHeight));
    painter.setCompositionMode(mode);
    return true;
}

} // namespace orvane::app
