#include <chrono>
#include <gtest/gtest.h>
#include <vestrel/testing/Eventually.h>

namespace vestrel::testing {
namespace {

using std::chrono::milliseconds;

TEST(Eventually, RunsTheStepUntilTheConditionHoldsAndNoFurther) {
    int steps = 0;
    EXPECT_TRUE(eventually([&] { return steps == 3; }, std::chrono::seconds(30), [&] { ++steps; }));
    EXPECT_EQ(steps, 3);

    EXPECT_TRUE(eventually([] { return true; }, milliseconds(0), [&] { ++steps; }));
    EXPECT_EQ(steps, 3) << "a condition that holds at once needs no step";
}

TEST(Eventually, GivesUpOncePatienceHasPassedButTakesALastLook) {
    int looks = 0;
    int steps = 0;
    EXPECT_FALSE(eventually([&] { return ++looks < 0; }, milliseconds(20), [&] { ++steps; }));
    EXPECT_GT(steps, 0);
    EXPECT_EQ(looks, steps + 2) << "the first look, one after each step, and the last";
}

} // namespace
} // namespace vestrel::testing
