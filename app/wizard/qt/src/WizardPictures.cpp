#include "orvane/wizard/qt/WizardPictures.h"

#include "orvane/app/qt/DMUI_C32BitTgaBitmap.h"

#include <QPainter>
#include <QPixmap>
#include <QStyleFactory>

namespace orvane::wizard {
namespace {

constexpr int kFolderImages = 121;
constexpr int kSidePicture = 158;
constexpr int kTaskImages = 186;
// A picture drawn again at twice its size has this number added.
constexpr int kTwiceTheSize = 20000;
constexpr int kTaskImageCount = 4;
constexpr QSize kSideSize(164, 314);

QImage resource(int number) {
    return app::DMUI_C32BitTgaBitmap(number).image();
}

// Cell `index` of a strip of equally wide cells.
QPixmap cell(const QImage& strip, int cells, int index) {
    if (strip.isNull()) {
        return {};
    }
    const int width = strip.width() / cells;
    return QPixmap::fromImage(strip.copy(index * width, 0, width, strip.height()));
}

// The cell at both sizes.
void addCell(QIcon& icon, int number, int cells, int index, QIcon::State state) {
    for (int n : {number, number + kTwiceTheSize}) {
        const QPixmap pixmap = cell(resource(n), cells, index);
        if (!pixmap.isNull()) {
            icon.addPixmap(pixmap, QIcon::Normal, state);
        }
    }
}

} // namespace

QIcon folderIcon() {
    QIcon icon;
    addCell(icon, kFolderImages, 2, 0, QIcon::Off);
    addCell(icon, kFolderImages, 2, 1, QIcon::On);
    return icon;
}

QIcon taskStateIcon(int state) {
    QIcon icon;
    if (state >= 0 && state < kTaskImageCount) {
        addCell(icon, kTaskImages, kTaskImageCount, state, QIcon::Off);
    }
    return icon;
}

QImage sidePicture() {
    return resource(kSidePicture);
}

QPixmap sidePixmap(qreal ratio) {
    const QImage picture = sidePicture();
    if (picture.isNull()) {
        return {};
    }
    QPixmap pixmap = QPixmap::fromImage(
        picture.scaled(kSideSize * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

void paintSidePicture(QPainter& painter, const QRect& rect) {
    const QImage picture = sidePicture();
    if (picture.isNull() || rect.isEmpty()) {
        return;
    }
    // The picture's top stays in view; what does not fit is cut at both
    // sides alike.
    const QSizeF scaled =
        QSizeF(picture.size()).scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
    const qreal scale = scaled.height() / picture.height();
    const qreal sourceWidth = rect.width() / scale;
    const QRectF source((picture.width() - sourceWidth) / 2, 0, sourceWidth, rect.height() / scale);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect), picture, source);
}

TreeLinesStyle::TreeLinesStyle() : lines_(QStyleFactory::create(QStringLiteral("Windows"))) {
    if (lines_ != nullptr) {
        lines_->setParent(this);
    }
}

void TreeLinesStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                   QPainter* painter, const QWidget* widget) const {
    if (element == PE_IndicatorBranch && lines_ != nullptr) {
        lines_->drawPrimitive(element, option, painter, widget);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

} // namespace orvane::wizard
