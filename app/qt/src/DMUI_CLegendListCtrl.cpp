#include "orvane/app/qt/DMUI_CLegendListCtrl.h"

#include "orvane/app/LegendFrame.h"
#include "orvane/app/TextFitter.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>

namespace orvane::app {

namespace {

QColor colourOf(PaintColour colour, const QPalette& palette) {
    switch (colour) {
    case PaintColour::window:
        return palette.color(QPalette::Base);
    case PaintColour::windowText:
        return palette.color(QPalette::Text);
    case PaintColour::highlight:
        return palette.color(QPalette::Highlight);
    case PaintColour::highlightText:
        return palette.color(QPalette::HighlightedText);
    }
    return Qt::black;
}

QRect toQRect(const Rect& r) {
    return QRect(r.left, r.top, r.width(), r.height());
}

ClickMode clickMode(Qt::KeyboardModifiers modifiers) {
    if (modifiers & Qt::ShiftModifier) {
        return ClickMode::extend;
    }
    if (modifiers & Qt::ControlModifier) {
        return ClickMode::toggle;
    }
    return ClickMode::plain;
}

Point toPoint(QPointF p) {
    return Point{static_cast<int>(p.x()), static_cast<int>(p.y())};
}

} // namespace

QFont DMUI_CLegendListCtrl::listFont() {
    // The program maps the Windows font names to the fonts it ships with.
    QFont font(QStringLiteral("Microsoft Sans Serif"));
    font.setPixelSize(11);
    return font;
}

DMUI_CLegendListCtrl::DMUI_CLegendListCtrl(LegendListCtrlModel& list, ListImages& images,
                                           QWidget* parent)
    : QAbstractScrollArea(parent), list_(list), images_(images), measurer_(listFont()),
      preview_(new QPlainTextEdit(viewport())) {
    setFont(listFont());
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(1);
    preview_->setReadOnly(true);
    preview_->setFont(listFont());
    preview_->setFrameShape(QFrame::NoFrame);
    preview_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    preview_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    preview_->document()->setDocumentMargin(0);
    preview_->hide();
    list_.setView(this);
    list_.setMeasurer(&measurer_);
}

DMUI_CLegendListCtrl::~DMUI_CLegendListCtrl() {
    list_.setView(nullptr);
    list_.setMeasurer(nullptr);
}

bool DMUI_CLegendListCtrl::isScrollBarShown() const {
    return verticalScrollBar()->isVisible();
}

Rect DMUI_CLegendListCtrl::clientRect() const {
    return Rect{0, 0, viewport()->width(), viewport()->height()};
}

void DMUI_CLegendListCtrl::invalidate() {
    updateScrollRange();
    viewport()->update();
}

void DMUI_CLegendListCtrl::repaintNow() {
    updateScrollRange();
    // Painted before the loop takes the next event: a click queued behind
    // the new rows lands on the row the screen shows.
    viewport()->repaint();
}

void DMUI_CLegendListCtrl::rowsAddedOutOfView() {
    updateScrollRange();
}

std::optional<Point> DMUI_CLegendListCtrl::pointer() const {
    if (!viewport()->underMouse()) {
        return std::nullopt;
    }
    const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
    if (!viewport()->rect().contains(p)) {
        return std::nullopt;
    }
    return Point{p.x(), p.y()};
}

void DMUI_CLegendListCtrl::showPreview(const std::u16string& text, const Rect& rect) {
    const QString shown = toQString(text);
    if (preview_->toPlainText() != shown) {
        preview_->setPlainText(shown);
    }
    if (preview_->geometry() != toQRect(rect)) {
        preview_->setGeometry(toQRect(rect));
    }
    preview_->show();
    previewPlaced_ = true;
}

void DMUI_CLegendListCtrl::hidePreview() {
    preview_->hide();
}

bool DMUI_CLegendListCtrl::hasPreviewSelection() const {
    return preview_->isVisible() && preview_->textCursor().hasSelection();
}

void DMUI_CLegendListCtrl::copyPreviewSelection() {
    preview_->copy();
}

void DMUI_CLegendListCtrl::showScrollBar() {
    tallRowScrollBar_ = true;
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void DMUI_CLegendListCtrl::updateScrollRange() {
    if (tallRowScrollBar_ && !list_.singleRowOverflows()) {
        tallRowScrollBar_ = false;
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    syncingScroll_ = true;
    verticalScrollBar()->setRange(0, list_.lastTopRow());
    verticalScrollBar()->setPageStep(std::max(1, viewport()->height() / list_.lineHeight));
    verticalScrollBar()->setValue(list_.topRow());
    syncingScroll_ = false;
}

void DMUI_CLegendListCtrl::scrollContentsBy(int, int) {
    if (!syncingScroll_) {
        list_.setTopRow(verticalScrollBar()->value());
    }
    viewport()->update();
}

void DMUI_CLegendListCtrl::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    backBuffer_ = QImage(viewport()->size() * devicePixelRatio(), QImage::Format_RGB32);
    backBuffer_.setDevicePixelRatio(devicePixelRatio());
    list_.sizeChanged();
    updateScrollRange();
}

void DMUI_CLegendListCtrl::paintEvent(QPaintEvent*) {
    if (backBuffer_.size() != viewport()->size() * devicePixelRatio()) {
        backBuffer_ = QImage(viewport()->size() * devicePixelRatio(), QImage::Format_RGB32);
        backBuffer_.setDevicePixelRatio(devicePixelRatio());
    }
    {
        QPainter painter(&backBuffer_);
        painter.setFont(listFont());
        painter.fillRect(QRect(QPoint(0, 0), viewport()->size()), palette().color(QPalette::Base));
        const int height = viewport()->height();
        previewPlaced_ = false;
        for (int row = list_.topRow(); row < list_.rowCount(); ++row) {
            const RowPaint paint = list_.paintRow(row);
            paintRow(painter, paint);
            if (list_.rowRect(row).bottom >= height) {
                break;
            }
        }
    }
    // The preview belongs to a single selected row in view: once no row
    // placed it (sorted out of view, more rows selected), the rows under it
    // show through again.
    if (!previewPlaced_ && preview_->isVisible()) {
        preview_->hide();
    }
    QPainter screen(viewport());
    screen.drawImage(0, 0, backBuffer_);
}

void DMUI_CLegendListCtrl::paintRow(QPainter& painter, const RowPaint& paint) const {
    for (const PaintStep& step : paint) {
        const QRect rect = toQRect(step.rect);
        switch (step.kind) {
        case PaintStep::Kind::fill:
            painter.fillRect(rect, colourOf(step.colour, palette()));
            break;
        case PaintStep::Kind::icon: {
            const QPixmap pixmap = images_.image(step.list, step.image);
            if (pixmap.isNull()) {
                break;
            }
            painter.drawPixmap(rect.topLeft(), pixmap);
            if (step.blend) {
                // The selected row's icon, blended by half with the highlight.
                QColor tint = colourOf(step.colour, palette());
                tint.setAlpha(128);
                QPixmap mask = pixmap;
                QPainter maskPainter(&mask);
                maskPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
                maskPainter.fillRect(mask.rect(), tint);
                maskPainter.end();
                painter.drawPixmap(rect.topLeft(), mask);
            }
            break;
        }
        case PaintStep::Kind::text:
            painter.setPen(colourOf(step.colour, palette()));
            painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                             toQString(step.text));
            break;
        case PaintStep::Kind::wrappedText:
            painter.setPen(colourOf(step.colour, palette()));
            paintWrapped(painter, rect, step.text);
            break;
        }
    }
}

void DMUI_CLegendListCtrl::paintWrapped(QPainter& painter, const QRect& rect,
                                        std::u16string_view text) const {
    // The lines the row was measured with, so the text breaks where its
    // height and its cut were worked out: between words, and inside a word
    // only when it is wider than a line alone.
    const std::u16string_view shown = shownPart(text);
    const int spacing = measurer_.lineSpacing();
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    int top = rect.top();
    for (const TextLine& line : measurer_.wrapLines(shown, rect.width())) {
        if (top > rect.bottom()) {
            break;
        }
        painter.drawText(QRect(rect.left(), top, rect.width(), spacing),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         toQString(shown.substr(line.start, line.length)));
        top += spacing;
    }
    painter.restore();
}

void DMUI_CLegendListCtrl::mousePressEvent(QMouseEvent* event) {
    if (activate_) {
        activate_();
    }
    if (event->button() != Qt::LeftButton) {
        return;
    }
    setFocus(Qt::MouseFocusReason);
    list_.press(toPoint(event->position()), clickMode(event->modifiers()));
    viewport()->update();
}

void DMUI_CLegendListCtrl::mouseMoveEvent(QMouseEvent* event) {
    const LegendFrame* frame = list_.frame();
    viewport()->setCursor(frame != nullptr && frame->isBusy() ? Qt::WaitCursor : Qt::ArrowCursor);
    if ((event->buttons() & Qt::LeftButton) && list_.dragMove(toPoint(event->position()))) {
        startDrag(event->position().toPoint());
        list_.release(toPoint(event->position()), clickMode(event->modifiers()));
        viewport()->update();
    }
}

void DMUI_CLegendListCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    list_.release(toPoint(event->position()), clickMode(event->modifiers()));
    viewport()->update();
}

void DMUI_CLegendListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    // Opening an item may end the window (the frame closes, the pane goes):
    // then neither this widget nor its list may be touched again.
    const QPointer<DMUI_CLegendListCtrl> alive(this);
    list_.doubleClick(toPoint(event->position()));
    if (alive == nullptr) {
        event->accept();
        return;
    }
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void DMUI_CLegendListCtrl::startDrag(QPoint at) {
    NounVector nouns;
    list_.getSelectedNouns(nouns);
    const DragImage image = list_.createDragImage(Point{at.x(), at.y()});
    QPixmap picture(std::max(image.widest, 1), std::max(image.bounds.height(), 1));
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.setFont(listFont());
        paintRow(painter, image.paint);
    }
    if (dragHandler_) {
        dragHandler_(nouns, picture, QPoint(image.hotSpot.x, image.hotSpot.y));
    }
    BaseNoun::releaseAll(nouns);
}

void DMUI_CLegendListCtrl::wheelEvent(QWheelEvent* event) {
    list_.wheel(event->angleDelta().y());
    updateScrollRange();
    event->accept();
}

void DMUI_CLegendListCtrl::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
        list_.stepSelection(-1);
        return;
    case Qt::Key_Down:
        list_.stepSelection(1);
        return;
    case Qt::Key_Home:
        list_.selectRowAlone(0);
        return;
    case Qt::Key_End:
        list_.selectRowAlone(list_.rowCount() - 1);
        return;
    default:
        break;
    }
    const QString text = event->text();
    if (text.size() == 1 && text[0].isPrint()) {
        list_.typeAhead(text[0].unicode());
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

} // namespace orvane::app
