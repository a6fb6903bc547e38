#pragma once

#include "orvane/app/AppBarWindow.h"
#include "orvane/app/ApplicationBarModel.h"

#include <QMainWindow>
#include <QPoint>
#include <QSize>
#include <QTimer>
#include <deque>
#include <optional>

namespace orvane::app {

// A main window that floats or docks at a screen edge and hides there (see
// ApplicationBarModel). While docked it checks the cursor every 400 ms (a
// floating bar has no timer running), slides in frames
// timed by the desktop's clock, slides out when the mouse enters it and
// away when it loses the focus, and can be dragged by its client area;
// where it is dropped decides its edge. A window built on it answers the
// AppBarWindow hooks.
class DMUI_CApplicationBar : public QMainWindow, public AppBarWindow {
    Q_OBJECT

public:
    DMUI_CApplicationBar(DesktopShell& shell, DMUI_CSettings& settings, QWidget* parent = nullptr);
    ~DMUI_CApplicationBar() override;

    ApplicationBarModel& appBar() { return model_; }
    const ApplicationBarModel& appBar() const { return model_; }
    DesktopShell& shell() { return shell_; }

    void restoreState(const AppBarState& record) { model_.restoreState(record); }
    const AppBarState& state() const { return model_.state(); }
    void setParameters(int edgeFlags, int widthStep, int heightStep);
    int effectiveEdge() const { return model_.effectiveEdge(); }
    bool isPinned() const { return model_.isPinned(); }
    void setPinned(bool pinned) { model_.setPinned(pinned); }
    bool forceForeground() { return model_.forceForeground(); }

    // AppBarWindow.
    WindowId barWindowId() const override;
    bool barWindowExists() const override { return true; }
    bool barWindowVisible() const override { return isVisible(); }
    Rect barWindowRect() const override;
    void placeBarWindow(const Rect& rect) override;
    void repaintTopLevels() override;
    void startAnimationFrames() override;
    void focusBarWindow() override;
    void runBarTimer(bool needed) override;
    bool barTimerRunning() const { return barTimer_.isActive(); }
    // How often the bar's timer has run out.
    int barTimerTicks() const { return barTimerTicks_; }
    // The program itself puts the window's frame there: the move that
    // follows is not the user's.
    void expectMoveTo(QPoint frameTopLeft);

    // A move by the window manager (the title bar dragged) ends when no
    // further move comes for this long with no mouse button down.
    static constexpr int kMoveSettleMs = 300;

    // Where the frame stands, or stands once shown: beyond the screen's
    // edge while hidden there, whatever place Qt last heard of.
    QRect barPlace() const;

    // The last move reported the window's place as it stands now, not the
    // late report of a place it has since left.
    bool placeCurrent() const { return placeCurrent_; }

protected:
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The window manager moves the bar by its title bar: it holds the
    // pointer and tells the bar its place only at the drop, so the move is
    // seen from the button held on the bar's frame, and followed by
    // looking at the pointer until the button is released.
    bool managerDragStarted() const;
    // The pointer lies on the title bar or the borders.
    bool pointerOnDecoration() const;
    // Where the client area stands as the X server knows it (else as Qt
    // does).
    QPoint placeOnDisplay() const;
    // Places a window the window manager has not yet framed, by its frame.
    bool placeUnframed(const QRect& placed);
    // Places the frame by the margins Qt knows of the window.
    void placeFramed(const QRect& placed);
    // Once framed, the window takes the size asked for with its frame.
    void fitUnframedSize();
    void beginManagerMove();
    void followManagerMove();
    // How often the end of a move waits for the window manager to tell
    // where it dropped the bar.
    static constexpr int kSettleChecks = 10;

    DesktopShell& shell_;
    ApplicationBarModel model_;
    QTimer barTimer_;
    int barTimerTicks_ = 0;
    QTimer frameTimer_;
    bool dragging_ = false;
    QPoint dragOffset_;
    // The places the program asked for lately; the desktop confirms them
    // later, one after another.
    std::deque<QPoint> expectedMoves_;
    // The places the program asked for lately, all of them: the window
    // manager's reports of one but the last come after the bar has left it.
    std::deque<QPoint> askedPlaces_;
    // A move by the window manager is under way; it ends when moveEnd_ runs
    // out.
    bool managerMoving_ = false;
    int settleChecks_ = 0;
    QPoint moveStart_;
    QTimer moveEnd_;
    // Where the bar hides beyond the screen's edge, with its frame, while
    // it is withdrawn from the window manager there.
    std::optional<QRect> hiddenAt_;
    // Placed beyond the screen's edge while not shown: placed there again
    // once shown, when it can be taken off the screen.
    std::optional<QRect> hiddenBeforeShown_;
    // The frame's size asked for before the window manager framed it.
    std::optional<QSize> unframedSize_;
    bool placeCurrent_ = true;
};

} // namespace orvane::app
