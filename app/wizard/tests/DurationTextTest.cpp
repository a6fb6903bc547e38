#include "orvane/wizard/DurationText.h"

#include <gtest/gtest.h>

namespace orvane::wizard {
namespace {

TEST(DurationText, ThresholdsPickTheirUnits) {
    const struct {
        std::int64_t seconds;
        const char16_t* text;
    } cases[] = {
        {-5, u""},
        {0, u""},
        {1, u"1 sec"},
        {60, u"60 sec"},
        {61, u"1 min"},
        {3659, u"60 min"},
        {3660, u"1 hour 1 min"},
        {7200, u"2 hour 0 min"},
        {7201, u"2 hours"},
        {7259, u"2 hours"},
        {7260, u"2 hours 1 min"},
        {90000, u"25 hours 0 min"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(durationText(c.seconds), c.text) << c.seconds;
    }
}

} // namespace
} // namespace orvane::wizard
