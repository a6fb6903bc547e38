#pragma once

#include "orvane/app/FrameCommands.h"
#include "orvane/app/StatusBarModel.h"
#include "orvane/app/qt/DMUI_C32BitTgaBitmap.h"

#include <QTimer>
#include <QWidget>
#include <functional>

namespace orvane::app {

class DMUI_CSettings;

// The floating status window: a small tool window above all others with a
// picture button per legend (messages, files, people) and a striped level
// bar beside each. A click shows that legend in the main frame and brings
// the frame to the front; closing only hides it; its place and opacity are
// the user's settings.
class DMUI_CStatusBar : public QWidget {
    Q_OBJECT
public:
    // The client area: the window's outer 56 x 138 less a tool window's
    // frame and small caption.
    static constexpr int kClientWidth = StatusBarModel::kWidth - 6;
    static constexpr int kClientHeight = StatusBarModel::kHeight - 22;

    // frame: the main frame's window, brought to the front after a click.
    DMUI_CStatusBar(CommandTarget& commands, QWidget* frame, DMUI_CSettings& settings);

    // Alpha from the transparency setting when on, opaque otherwise.
    void setOpacity(bool on);
    // The options dialog's slider, before the change is taken.
    void previewOpacity(int percent);
    // Level 0 to 100 of legend index.
    void setLevel(int index, int level);
    void setSelectedLegend(int index) { selectedLegend_ = index; }
    int selectedLegend() const { return selectedLegend_; }
    const StatusBarModel& model() const { return model_; }

    // Where the pointer is, in screen coordinates; tests put their own.
    void setCursorSource(std::function<QPoint()> source) { cursor_ = std::move(source); }
    bool hoverTimerActive() const { return hoverTimer_.isActive(); }

    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void applyHover(const StatusBarModel::HoverChange& change);
    void onHoverTimer();
    void rememberPlace(QPoint frameTopLeft);

    CommandTarget& commands_;
    QWidget* frame_;
    DMUI_CSettings& settings_;
    StatusBarModel model_;
    DMUI_C32BitTgaBitmap normalImage_;
    DMUI_C32BitTgaBitmap hotImage_;
    QTimer hoverTimer_;
    std::function<QPoint()> cursor_;
    int selectedLegend_ = 0;
};

} // namespace orvane::app
