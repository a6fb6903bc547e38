// The main of every widget test: the application runs on the offscreen
// platform with the repository's fixed screen, so results do not depend on
// the machine's display, and with the program's own fonts.

#include "orvane/app/qt/ProgramFont.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::vector<char*> args(argv, argv + argc);
    std::string platformOption = "-platform";
    std::string platform = ORVANE_QT_TEST_PLATFORM;
    args.push_back(platformOption.data());
    args.push_back(platform.data());
    int qtArgc = static_cast<int>(args.size());
    args.push_back(nullptr);
    QApplication app(qtArgc, args.data());
    orvane::app::installProgramFonts();
    return RUN_ALL_TESTS();
}
