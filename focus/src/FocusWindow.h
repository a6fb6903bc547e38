#pragma once

#include <QWidget>

class QLineEdit;

namespace orvane::focus {

// foreturn's only window: a normal, enabled tool window (no task-bar entry)
// of 100 by 100 at (-1000, -1000), off every screen (no window manager moves
// it back), whose whole client area is an edit that takes the keyboard focus
// whenever the window gets it.
class FocusWindow : public QWidget {
public:
    FocusWindow();

    QLineEdit* edit() const { return edit_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* edit_;
};

} // namespace orvane::focus
