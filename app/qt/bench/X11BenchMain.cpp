// The main of the widget benchmarks that measure the real window: a private
// Xvfb (on a display number it picks itself) with openbox, and the
// application on Qt's xcb platform there, with the program's own fonts.

#include "XDisplay.h"
#include "orvane/app/qt/ProgramFont.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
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
    {
        QApplication app(argc, argv);
        orvane::app::installProgramFonts();
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    return 0;
}
