#pragma once

#include "orvane/app/SignalBarHost.h"
#include "orvane/app/SignalBarModel.h"
#include "orvane/app/qt/DMUI_C32BitTgaBitmap.h"

#include <QPixmap>
#include <QRegion>
#include <QTimer>
#include <QWidget>

namespace orvane::app {

class DMUI_CApplicationBar;

// The signal bar beside the auto-hiding frame (see SignalBarModel): a
// frameless window of the frame's, shaped by its outline, that shows the
// legends' levels and the shown legend, reveals the frame when the mouse
// rests on it, shows a legend when clicked, and drags the frame along when
// dragged outside its areas. It cannot be closed.
class DMUI_CSignalBar : public QWidget {
    Q_OBJECT

public:
    DMUI_CSignalBar(DMUI_CApplicationBar& frame, SignalBarHost& host);
    ~DMUI_CSignalBar() override;

    // Moves the bar to its place beside the frame (only computes the
    // offsets when move is false).
    void positionBar(bool move);
    // The frame is being dragged towards this edge.
    void setSide(int edge);
    // The desktop's colours changed: redraw the edges and take the place
    // anew.
    void refresh();
    void setLevel(int index, int level);
    void setSelectedLegend(int index);

    const SignalBarModel& model() const { return model_; }
    SignalBarOffsets offsets() const { return offsets_; }
    const QRegion& shape() const { return shape_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The model's two timers and repaints.
    struct Timers : SignalBarTimers {
        explicit Timers(DMUI_CSignalBar& bar) : bar(bar) {}
        void startTimer(int id, int milliseconds) override;
        void killTimer(int id) override;
        void invalidate() override;
        DMUI_CSignalBar& bar;
    };

    void buildRegion();
    void buildBackground();
    SignalBarOffsets currentOffsets();
    void followBar();
    void timerRanOut(int id);
    QColor colourOf(SystemColour colour) const;

    DMUI_CApplicationBar& frame_;
    SignalBarHost& host_;
    QTimer revealTimer_;
    QTimer hoverTimer_;
    Timers timers_{*this};
    SignalBarModel model_;
    SignalBarOffsets offsets_;
    QPixmap background_;
    QRegion shape_;
    DMUI_C32BitTgaBitmap normalImages_;
    DMUI_C32BitTgaBitmap hotImages_;
    bool dragging_ = false;
    QPoint dragOffset_;
};

} // namespace orvane::app
