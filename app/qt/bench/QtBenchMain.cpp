// The main of the widget benchmarks: offscreen, with the repository's fixed
// screen and the program's own fonts, as the widget tests run.

#include "orvane/app/qt/ProgramFont.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::string platformOption = "-platform";
    std::string platform = ORVANE_QT_TEST_PLATFORM;
    args.push_back(platformOption.data());
    args.push_back(platform.data());
    int qtArgc = static_cast<int>(args.size());
    args.push_back(nullptr);
    QApplication app(qtArgc, args.data());
    orvane::app::installProgramFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
