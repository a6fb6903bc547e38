#include "FocusWindow.h"

#include <QLineEdit>
#include <QResizeEvent>

namespace orvane::focus {

FocusWindow::FocusWindow() : QWidget(nullptr, Qt::Tool), edit_(new QLineEdit(this)) {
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
