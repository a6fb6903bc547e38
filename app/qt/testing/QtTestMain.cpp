// The main of every widget test: offscreen, with the repository's fixed
// screen and the program's own fonts (runOffscreen).

#include "RunOffscreen.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return orvane::app::testing::runOffscreen(argc, argv, [] { return RUN_ALL_TESTS(); });
}
