#pragma once

#include "orvane/app/LegendChildWndModel.h"

#include <QWidget>

namespace orvane::app {

// Shows a pane's column header: push-button titles, the sort arrow, and
// the dividers. A divider drag shows a line while it runs and changes the
// column once, when the button is released; a click on a title sorts and a
// double click on a divider fits the column.
class PaneHeaderWidget : public QWidget {
public:
    PaneHeaderWidget(LegendChildWndModel& pane, QWidget* parent = nullptr);
    ~PaneHeaderWidget() override;

    static QFont headerFont();

    // The divider (right edge of that column) under x, or -1.
    int dividerAt(int x) const;
    int columnAt(int x) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    LegendChildWndModel& pane_;
    DMUI_CPaneHeader& header_;
    int tracking_ = -1;
    int trackX_ = 0;
    int pressedColumn_ = -1;
};

} // namespace orvane::app
