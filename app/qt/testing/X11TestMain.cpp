// The main of the widget tests that need a real X11 session: a private
// Xvfb with openbox as its window manager (runOnPrivateDisplay). What the
// window manager does to the program's windows (placing, stacking, keeping
// them on screen) shows only here.

#include "RunOnPrivateDisplay.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS(); // names only: no display needed
    }
    return orvane::app::testing::runOnPrivateDisplay(argc, argv, [] { return RUN_ALL_TESTS(); });
}
