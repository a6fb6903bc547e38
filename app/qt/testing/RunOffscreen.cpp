#include "RunOffscreen.h"

#include "orvane/app/qt/ProgramFont.h"

#include <QApplication>
#include <string>
#include <vector>

namespace orvane::app::testing {

int runOffscreen(int argc, char** argv, const std::function<int()>& run) {
    std::vector<char*> args(argv, argv + argc);
    std::string platformOption = "-platform";
    std::string platform = ORVANE_QT_TEST_PLATFORM;
    args.push_back(platformOption.data());
    args.push_back(platform.data());
    int qtArgc = static_cast<int>(args.size());
    args.push_back(nullptr);
    QApplication app(qtArgc, args.data());
    installProgramFonts();
    return run();
}

} // namespace orvane::app::testing
