#include "Screenshot.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace orvane::app::testing {

namespace {

// The file of a screenshot; empty when the folder can't be made.
QString screenshotPath(const QString& name) {
    const QString folder = QStringLiteral(ORVANE_SCREENSHOT_DIR);
    if (!QDir().mkpath(folder)) {
        return {};
    }
    return folder + QLatin1Char('/') + name + QStringLiteral(".png");
}

} // namespace

QString saveScreenshot(QWidget& widget, const QString& name) {
    const QString path = screenshotPath(name);
    return !path.isEmpty() && widget.grab().save(path) ? path : QString();
}

QString saveScreenScreenshot(std::initializer_list<QWidget*> windows, const QString& name) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen->devicePixelRatio();
    const QString path =
        screenshotPath(name + QStringLiteral("-%1x").arg(static_cast<int>(std::lround(ratio))));
    if (path.isEmpty()) {
        return {};
    }
    const QRect area = screen->geometry();
    QImage image(area.size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(58, 110, 165)); // a plain desktop
    {
        QPainter painter(&image);
        for (QWidget* window : windows) {
            if (window != nullptr && window->isVisible()) {
                painter.drawPixmap(window->geometry().topLeft() - area.topLeft(), window->grab());
            }
        }
    }
    return image.save(path) ? path : QString();
}

QImage saveDisplayScreenshot(const QString& name) {
    QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
    const QString path = screenshotPath(name);
    if (!path.isEmpty()) {
        image.save(path);
    }
    return image;
}

} // namespace orvane::app::testing
