#pragma once

#include "orvane/app/AppBarService.h"
#include "orvane/app/DesktopShell.h"
#include "orvane/app/qt/FullScreenFollower.h"

#include <QElapsedTimer>
#include <QtCore/qnamespace.h>
#include <memory>

class QWidget;

namespace orvane::app {

// The desktop as Qt shows it: the primary screen and its available area,
// the cursor and keyboard state, the application's active window, and the
// stay-on-top window hint. Windows are named by their QWidget pointer. On
// an X11 display the bars hear when another program goes full screen.
class QtDesktopShell : public DesktopShell {
public:
    QtDesktopShell();

    static WindowId idOf(const QWidget* widget);
    static QWidget* widgetOf(WindowId window);
    // Sets or clears a window flag; the window keeps its place and
    // visibility.
    static void setWindowFlagInPlace(QWidget& window, Qt::WindowType flag, bool on);

    Rect screenRect() const override;
    Rect workArea() const override;
    ShellMetrics metrics() const override;
    FrameMargins frameMargins(WindowId window) const override;
    Point cursorPos() const override;
    bool isCtrlDown() const override;
    bool isPrimaryButtonDown() const override;
    std::uint32_t tickCount() const override;
    WindowId foregroundWindow() const override;
    WindowId ownerOf(WindowId window) const override;
    bool bringToForeground(WindowId window) override;
    void setTopmost(WindowId window, bool topmost) override;
    bool showsFullWindowDrag() const override { return true; }
    void beep() override;
    AppBarService& appBars() override { return bars_; }

private:
    QElapsedTimer clock_;
    AppBarService bars_;
    std::unique_ptr<FullScreenFollower> fullScreen_;
};

} // namespace orvane::app
