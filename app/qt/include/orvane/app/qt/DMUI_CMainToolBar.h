#pragma once

#include "orvane/app/DMUI_CSettings.h"
#include "orvane/app/FrameCommands.h"
#include "orvane/app/MainToolBarLayout.h"
#include "orvane/app/qt/DMUI_C32BitTgaBitmap.h"
#include "orvane/app/qt/MainToolBarHost.h"

#include <QToolBar>
#include <array>
#include <map>

namespace orvane::app {

// The main frame's toolbar: legend buttons with their level bars and the
// watch toggle, or (with the auto-hide setting) the lock and watch toggles,
// then the recent-noun combo box. It draws the buttons itself from the
// program's pictures.
class DMUI_CMainToolBar : public QToolBar {
    Q_OBJECT

public:
    static constexpr int kComboId = 1024;

    DMUI_CMainToolBar(MainToolBarHost& host, const DMUI_CSettings& settings,
                      QWidget* parent = nullptr);

    // Lays out the buttons and makes the combo; false when the combo
    // cannot be made.
    bool create();
    // Takes the button set of the current setting.
    void loadButtons();
    // Level 0 to 100 of legend index.
    void setLevel(int index, int level);
    int level(int index) const { return levels_.at(index); }

    QWidget* combo() const { return combo_; }
    const ToolBarSet& buttons() const { return set_; }
    // The check box button's own state (the lock button).
    bool isButtonChecked(int command) const;
    void setButtonChecked(int command, bool checked);
    // The tooltip of the button under the point, or of the combo box.
    QString toolTipAt(QPoint pos) const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    const ToolBarButton* buttonAt(QPoint pos) const;
    CommandState stateOf(const ToolBarButton& button) const;
    void paintButtonFrame(QPainter& painter, const ToolBarButton& button);
    void paintLegendButton(QPainter& painter, const ToolBarButton& button, int legend);
    void paintToggleButton(QPainter& painter, const ToolBarButton& button);
    const DMUI_C32BitTgaBitmap& image(ToolBarImage kind) const;
    void placeCombo();

    MainToolBarHost& host_;
    const DMUI_CSettings& settings_;
    ToolBarSet set_;
    std::array<int, 3> levels_{};
    std::map<int, bool> checked_;
    QWidget* combo_ = nullptr;
    int hotCommand_ = 0;
    int pressedCommand_ = 0;
    DMUI_C32BitTgaBitmap normalImage_;
    DMUI_C32BitTgaBitmap hotImage_;
    DMUI_C32BitTgaBitmap disabledImage_;
};

} // namespace orvane::app
