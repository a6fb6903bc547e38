#pragma once

#include <QMainWindow>
#include <orvane/app/qt/CActiveWindowApp.h>

namespace orvane::app {

// The window the program shows while the legend frame is not part of it:
// the application's help and about commands.
class PlainFrame : public MainFrame {
public:
    explicit PlainFrame(CActiveWindowApp& app);
    QWidget* window() override { return &window_; }

private:
    QMainWindow window_;
};

} // namespace orvane::app
