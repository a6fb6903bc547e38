#include "orvane/app/qt/DMUI_CLegendChildWnd.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

namespace orvane::app {

namespace {

QRect toQRect(const Rect& r) {
    return QRect(r.left, r.top, r.width(), r.height());
}

} // namespace

DMUI_CLegendChildWnd::DMUI_CLegendChildWnd(std::unique_ptr<LegendChildWndModel> pane,
                                           std::optional<ColumnWidthStore> store,
                                           ListImages& images, QWidget* parent)
    : QWidget(parent), pane_(std::move(pane)) {
    setAutoFillBackground(true);
    if (!pane_->create(std::move(store))) {
        return;
    }
    pane_->setView(this);
    header_ = new DMUI_CPaneHeader(*pane_, this);
    list_ = new DMUI_CLegendListCtrl(*pane_->list(), images, this);
    list_->setActivationHandler([this] {
        if (LegendFrame* frame = pane_->frame()) {
            frame->setCurrentPane(pane_.get());
        }
    });
    list_->verticalScrollBar()->installEventFilter(this);
    relayout();
}

bool DMUI_CLegendChildWnd::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        relayout();
    }
    return QWidget::eventFilter(watched, event);
}

DMUI_CLegendChildWnd::~DMUI_CLegendChildWnd() {
    // The child widgets show the pane's list and header, so they go first.
    delete list_;
    delete header_;
    pane_->setView(nullptr);
}

void DMUI_CLegendChildWnd::takeColumnWidths(const std::vector<int>& widths) {
    if (!isCreated()) {
        return;
    }
    pane_->header()->setWidths(widths);
    header_->update();
    list_->invalidate();
}

void DMUI_CLegendChildWnd::relayout() {
    if (!isCreated()) {
        return;
    }
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const PaneLayout layout =
        pane_->layoutChildren(width(), height(), scrollBar, list_->isScrollBarShown());
    header_->setGeometry(toQRect(layout.header));
    list_->setGeometry(toQRect(layout.list));
}

void DMUI_CLegendChildWnd::invalidateHeader() {
    if (header_ != nullptr) {
        header_->update();
    }
}

void DMUI_CLegendChildWnd::beep() {
    QApplication::beep();
}

void DMUI_CLegendChildWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void DMUI_CLegendChildWnd::paintEvent(QPaintEvent*) {
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QPainter p(this);
    p.fillRect(QRect(width() - 2 * scrollBar, 0, 2 * scrollBar, 2 * scrollBar),
               palette().color(QPalette::Button));
}

} // namespace orvane::app
