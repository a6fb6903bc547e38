#include "FocusWindow.h"

#include <QLineEdit>
#include <QResizeEvent>

namespace orvane::focus {

// A window manager keeps part of every window it manages on the screen:
// this one is left to itself, so it stays wholly where it is put, and takes
// the keyboard focus directly.
FocusWindow::FocusWindow()
    : QWidget(nullptr, Qt::Tool | Qt::X11BypassWindowManagerHint), edit_(new QLineEdit(this)) {
    setWindowTitle(QString());
    setFocusProxy(edit_);
    move(-1000, -1000);
    resize(100, 100);
}

void FocusWindow::resizeEvent(QResizeEvent* event) {
    edit_->setGeometry(0, 0, event->size().width(), event->size().height());
    QWidget::resizeEvent(event);
}

} // namespace orvane::focus
