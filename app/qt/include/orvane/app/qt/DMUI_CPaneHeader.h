#pragma once

#include "orvane/app/LegendChildWndModel.h"

#include <QWidget>

namespace orvane::app {

// Shows a pane's column header: push-button titles, the sort arrow, and
// the dividers. A divider drag shows a line while it runs and changes the
// column once, when the button is released; a click on a title sorts and a
// double click on a divider fits the column.
class DMUI_CPaneHeader : public QWidget {
public:
    DMUI_CPaneHeader(LegendChildWndModel& pane, QWidget* parent = nullptr);
    ~DMUI_CPaneHeader() override;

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
    PaneHeaderModel& header_;
    int tracking_ = -1;
    int trackX_ = 0;
    int pressedColumn_ = -1;
};

} // namespace orvane::app
