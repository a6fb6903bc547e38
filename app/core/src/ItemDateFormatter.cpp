#include "orvane/app/ItemDateFormatter.h"

#include "orvane/app/LegendStrings.h"
#include "orvane/app/ProgramStrings.h"

#include <chrono>
#include <cstdio>
#include <memory>

namespace orvane::app {

namespace {

class NumericDateFormat : public DateTextFormat {
public:
    std::u16string shortDate(const vestrel::DateTime& date) const override {
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
        return widen(text);
    }
    std::u16string shortTime(const vestrel::DateTime& date) const override {
        char text[32];
        std::snprintf(text, sizeof text, "%02d:%02d", date.hour, date.minute);
        return widen(text);
    }

private:
    static std::u16string widen(const char* text) {
        std::u16string result;
        for (; *text != '\0'; ++text) {
            result += static_cast<char16_t>(*text);
        }
        return result;
    }
};

std::chrono::year_month_day calendarDate(const vestrel::DateTime& date) {
    return std::chrono::year_month_day{std::chrono::year{date.year},
                                       std::chrono::month{static_cast<unsigned>(date.month)},
                                       std::chrono::day{static_cast<unsigned>(date.day)}};
}

ItemDateFormatter& sharedFormatter() {
    static ItemDateFormatter formatter;
    return formatter;
}

} // namespace

ItemDateFormatter::ItemDateFormatter()
    : ItemDateFormatter(localNow, std::make_shared<NumericDateFormat>()) {}

vestrel::DateTime ItemDateFormatter::localNow() {
    vestrel::DateTime now;
    now.setToNow();
    return now;
}

ItemDateFormatter::ItemDateFormatter(Clock clock, std::shared_ptr<const DateTextFormat> format)
    : clock_(std::move(clock)), format_(std::move(format)) {}

std::u16string ItemDateFormatter::format(const vestrel::DateTime& date) const {
    if (date.month == 0 || date.day == 0) {
        return {};
    }
    const auto day = calendarDate(date);
    const auto today = calendarDate(clock_());
    if (day == today) {
        return loadString(kStringToday);
    }
    const auto yesterday =
        std::chrono::year_month_day{std::chrono::sys_days{today} - std::chrono::days{1}};
    if (day == yesterday) {
        return loadString(kStringYesterday);
    }
    std::u16string datePart = format_->shortDate(date);
    std::u16string timePart = format_->shortTime(date);
    if (datePart.empty() || timePart.empty()) {
        return datePart + timePart;
    }
    return datePart + u" " + timePart;
}

const ItemDateFormatter& ItemDateFormatter::shared() {
    return sharedFormatter();
}

void ItemDateFormatter::setShared(ItemDateFormatter formatter) {
    sharedFormatter() = std::move(formatter);
}

} // namespace orvane::app
