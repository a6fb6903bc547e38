#include "orvane/app/qt/ListImages.h"

#include "orvane/app/qt/QtTextMeasurer.h"

#include <QGuiApplication>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>

namespace orvane::app {

namespace {

constexpr int kSide = 16;

// The pictures are drawn for the sharpest screen's pixels (2 on a high-DPI
// screen), so they are never scaled up; painters draw in 16 px units.
qreal pixelRatio() {
    return qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
}

QPixmap blank(int width = kSide, int height = kSide) {
    const qreal ratio = pixelRatio();
    QPixmap pixmap(QSize(width, height) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap envelope() {
    QPixmap pixmap = blank(16, 14);
    QPainter p(&pixmap);
    p.setPen(QColor(60, 60, 120));
    p.setBrush(QColor(250, 245, 220));
    p.drawRect(1, 2, 13, 9);
    p.drawLine(1, 2, 8, 8);
    p.drawLine(14, 2, 8, 8);
    return pixmap;
}

// A small triangle pointing right (more text) or down (expanded).
QPixmap indicator(bool down) {
    QPixmap pixmap = blank(16, 14);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 90, 170));
    QPainterPath path;
    if (down) {
        path.moveTo(3, 4);
        path.lineTo(13, 4);
        path.lineTo(8, 10);
    } else {
        path.moveTo(5, 2);
        path.lineTo(11, 7);
        path.lineTo(5, 12);
    }
    path.closeSubpath();
    p.drawPath(path);
    return pixmap;
}

QPixmap personPicture() {
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(70, 70, 70));
    p.setBrush(QColor(230, 180, 120));
    p.drawEllipse(5, 1, 6, 6);
    p.setBrush(QColor(70, 110, 180));
    p.drawRoundedRect(2, 8, 12, 7, 3, 3);
    return pixmap;
}

QPixmap projectPicture() {
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    p.setPen(QColor(90, 70, 20));
    p.setBrush(QColor(240, 200, 90));
    p.drawRect(1, 4, 14, 10);
    p.drawRect(1, 2, 6, 2);
    return pixmap;
}

} // namespace

ListImages::ListImages()
    : messageImages_{envelope(), indicator(false), indicator(true)}, person_(personPicture()) {}

void ListImages::appendBuiltIn(BuiltInIcon icon) {
    switch (icon) {
    case BuiltInIcon::mailMessage:
        nounIcons_.push_back(messageImages_[0]);
        break;
    case BuiltInIcon::person:
        nounIcons_.push_back(person_);
        break;
    case BuiltInIcon::project:
        nounIcons_.push_back(projectPicture());
        break;
    }
}

bool ListImages::appendFileTypeIcon(std::u16string_view extension) {
    // The type is found by name alone: nothing on disk is read or made.
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(QStringLiteral("check.") + toQString(extension),
                                                    QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull()) {
        icon = QIcon::fromTheme(type.genericIconName());
    }
    QPixmap pixmap = icon.isNull() ? QPixmap() : icon.pixmap(QSize(kSide, kSide), pixelRatio());
    if (pixmap.isNull()) {
        // Themes without the type still give every file a picture: a page.
        pixmap = blank();
        QPainter p(&pixmap);
        p.setPen(QColor(90, 90, 90));
        p.setBrush(Qt::white);
        p.drawRect(3, 1, 10, 14);
        p.drawLine(5, 5, 11, 5);
        p.drawLine(5, 8, 11, 8);
        p.drawLine(5, 11, 9, 11);
    }
    nounIcons_.push_back(pixmap);
    return true;
}

QPixmap ListImages::image(IconList list, int index) const {
    const std::vector<QPixmap>* images = &nounIcons_;
    if (list == IconList::message) {
        images = &messageImages_;
    } else if (list == IconList::person) {
        return index == 0 ? person_ : QPixmap();
    }
    if (index < 0 || index >= static_cast<int>(images->size())) {
        return QPixmap();
    }
    return (*images)[index];
}

} // namespace orvane::app
