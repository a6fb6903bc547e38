#pragma once

#include "orvane/app/LegendListCtrlModel.h"
#include "orvane/app/ListView.h"
#include "orvane/app/qt/ListImages.h"
#include "orvane/app/qt/QtTextMeasurer.h"

#include <QAbstractScrollArea>
#include <functional>
#include <string_view>

class QPlainTextEdit;

namespace orvane::app {

// Shows a legend list: rows as the list lays them out, scrolling by rows,
// the selectable preview of a single selected message, and mouse, wheel
// and key input handed to the list. Paints into one back buffer.
class DMUI_CLegendListCtrl : public QAbstractScrollArea, public ListView {
public:
    // The drag of the selected nouns: the nouns (references of the list's
    // own), the drag picture and its hot spot.
    using DragHandler = std::function<void(const NounVector&, const QPixmap&, QPoint)>;

    DMUI_CLegendListCtrl(LegendListCtrlModel& list, ListImages& images, QWidget* parent = nullptr);
    ~DMUI_CLegendListCtrl() override;

    LegendListCtrlModel& list() { return list_; }
    void setDragHandler(DragHandler handler) { dragHandler_ = std::move(handler); }
    // Called when a mouse press makes this list's pane the current one.
    void setActivationHandler(std::function<void()> handler) { activate_ = std::move(handler); }
    bool isScrollBarShown() const;
    QPlainTextEdit* preview() const { return preview_; }

    // ListView.
    Rect clientRect() const override;
    void invalidate() override;
    void repaintNow() override;
    void rowsAddedOutOfView() override;
    std::optional<Point> pointer() const override;
    void showPreview(const std::u16string& text, const Rect& rect) override;
    void hidePreview() override;
    // Kept while the only row stays taller than the list; the usual rule
    // (a bar while there are further rows) comes back after.
    void showScrollBar() override;
    bool hasPreviewSelection() const override;
    void copyPreviewSelection() override;

    // The normal font of every list: "Microsoft Sans Serif", 11 pixels.
    static QFont listFont();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void paintRow(QPainter& painter, const RowPaint& paint) const;
    void paintWrapped(QPainter& painter, const QRect& rect, std::u16string_view text) const;
    void updateScrollRange();
    void startDrag(QPoint at);

    LegendListCtrlModel& list_;
    ListImages& images_;
    QtTextMeasurer measurer_;
    // The preview was placed by the paint under way.
    bool previewPlaced_ = false;
    QPlainTextEdit* preview_;
    QImage backBuffer_;
    DragHandler dragHandler_;
    std::function<void()> activate_;
    bool syncingScroll_ = false;
    bool tallRowScrollBar_ = false;
};

} // namespace orvane::app
