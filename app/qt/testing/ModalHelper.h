#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace orvane::app::testing {

// Runs `action` on the modal dialog as soon as it is open (exec() blocks the
// test until the dialog ends).
inline void whenModalOpens(const std::function<void(QWidget*)>& action) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}

} // namespace orvane::app::testing
