#pragma once

#include "orvane/app/LegendChildWndModel.h"
#include "orvane/app/PaneView.h"
#include "orvane/app/qt/DMUI_CLegendListCtrl.h"
#include "orvane/app/qt/DMUI_CPaneHeader.h"

#include <QWidget>
#include <memory>
#include <optional>

namespace orvane::app {

// Shows a legend pane: its header over its list, the corner right of the
// header kept in the button colour while the list's scroll bar narrows it.
// Owns the pane; the column widths are saved when the pane goes.
class DMUI_CLegendChildWnd : public QWidget, public PaneView {
public:
    // False from isCreated when the pane could not make its list.
    DMUI_CLegendChildWnd(std::unique_ptr<LegendChildWndModel> pane,
                         std::optional<ColumnWidthStore> store, ListImages& images,
                         QWidget* parent = nullptr);
    ~DMUI_CLegendChildWnd() override;

    bool isCreated() const { return list_ != nullptr; }
    LegendChildWndModel& pane() { return *pane_; }
    DMUI_CLegendListCtrl* listWidget() { return list_; }
    DMUI_CPaneHeader* headerWidget() { return header_; }

    // The twin pane's columns changed: take its width entries.
    void takeColumnWidths(const std::vector<int>& widths);

    // PaneView.
    void relayout() override;
    void invalidateHeader() override;
    void beep() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The list's scroll bar came or went: the header follows its width.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<LegendChildWndModel> pane_;
    DMUI_CLegendListCtrl* list_ = nullptr;
    DMUI_CPaneHeader* header_ = nullptr;
};

} // namespace orvane::app
