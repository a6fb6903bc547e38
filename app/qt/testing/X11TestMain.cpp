// The main of the widget tests that need a real X11 session: a private
// Xvfb (on a display number it picks itself) with openbox as its window
// manager, and the application on Qt's xcb platform there, with the
// program's own fonts. What the window manager does to the program's
// windows (placing, stacking, keeping them on screen) shows only here.

#include "XDisplay.h"
#include "orvane/app/qt/ProgramFont.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS(); // names only: no display needed
    }
    std::unique_ptr<orvane::platform::desktop::testing::XDisplay> display;
    try {
        display = std::make_unique<orvane::platform::desktop::testing::XDisplay>();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "no private X display: %s\n", error.what());
        return 1;
    }
    ::setenv("DISPLAY", display->name().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("QT_SCALE_FACTOR");
    int code = 0;
    {
        QApplication app(argc, argv);
        orvane::app::installProgramFonts();
        code = RUN_ALL_TESTS();
    }
    return code;
}
