#pragma once

#include <QImage>

class QPainter;

namespace orvane::app {

// A 32-bit picture with per-pixel alpha from the program's "TGA" resources,
// held premultiplied and drawn blended over what is there.
class DMUI_C32BitTgaBitmap {
public:
    DMUI_C32BitTgaBitmap() = default;
    // Loads the resource; on any failure the picture is empty.
    explicit DMUI_C32BitTgaBitmap(int resourceId);

    bool load(int resourceId, bool premultiply);
    bool isNull() const { return image_.isNull(); }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    const QImage& image() const { return image_; }

    // Draws the source rectangle into the target rectangle (source over);
    // an empty picture draws nothing and answers false.
    bool draw(QPainter& painter, int x, int y, int width, int height, int sourceX, int sourceY,
              int sourceWidth, int sourceHeight) const;

private:
    QImage image_;
};

} // namespace orvane::app
