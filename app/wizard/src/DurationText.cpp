#include "orvane/wizard/DurationText.h"

#include "orvane/app/ProgramStrings.h"

namespace orvane::wizard {
namespace {

constexpr int kSec = 57670;
constexpr int kMin = 57671;
constexpr int kHour = 57672;
constexpr int kHours = 57673;

std::u16string number(std::int64_t n) {
    std::string digits = std::to_string(n);
    return {digits.begin(), digits.end()};
}

std::u16string amount(std::int64_t n, int unit) {
    return number(n) + u" " + app::loadString(unit);
}

} // namespace

std::u16string durationText(std::int64_t s) {
    if (s <= 0) {
        return {};
    }
    const std::int64_t h = s / 3600;
    const std::int64_t m = (s % 3600) / 60;
    if (s >= 7260) {
        return amount(h, kHours) + u" " + amount(m, kMin);
    }
    if (s >= 7201) {
        return amount(h, kHours);
    }
    if (s >= 3660) {
        return amount(h, kHour) + u" " + amount(m, kMin);
    }
    if (s >= 61) {
        return amount(s / 60, kMin);
    }
    return amount(s, kSec);
}

} // namespace orvane::wizard
