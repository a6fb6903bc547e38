#include "RunOnPrivateDisplay.h"

#include "XDisplay.h"
#include "orvane/app/qt/ProgramFont.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace orvane::app::testing {

int runOnPrivateDisplay(int& argc, char** argv, const std::function<int()>& run) {
    std::unique_ptr<platform::desktop::testing::XDisplay> display;
    try {
        display = std::make_unique<platform::desktop::testing::XDisplay>();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "no private X display: %s\n", error.what());
        return 1;
    }
    ::setenv("DISPLAY", display->name().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("QT_SCALE_FACTOR");
    // Gone before the display it runs on.
    QApplication app(argc, argv);
    installProgramFonts();
    return run();
}

} // namespace orvane::app::testing
