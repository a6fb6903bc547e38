#pragma once

// Dates as the lists show them: "Today", "Yesterday", or the date and the
// time in the user's formats. The clock and the formats are injected so the
// words can be tested at any hour; the program installs the desktop's
// formats once at start.

#include "vestrel/DateTime.h"

#include <functional>
#include <memory>
#include <string>

namespace orvane::app {

// The user's short date and time formats (the time without seconds).
class DateTextFormat {
public:
    virtual ~DateTextFormat() = default;
    virtual std::u16string shortDate(const vestrel::DateTime& date) const = 0;
    virtual std::u16string shortTime(const vestrel::DateTime& date) const = 0;
};

class ItemDateFormatter {
public:
    using Clock = std::function<vestrel::DateTime()>;

    // The local clock and numeric formats (YYYY-MM-DD, HH:MM).
    ItemDateFormatter();
    ItemDateFormatter(Clock clock, std::shared_ptr<const DateTextFormat> format);

    // Empty when the month or day is 0; "Today" or "Yesterday" by calendar
    // date alone; else date, a space and time (either alone when the other
    // is empty).
    std::u16string format(const vestrel::DateTime& date) const;

    // The local time, to the second.
    static vestrel::DateTime localNow();

    // The formatter the list items use.
    static const ItemDateFormatter& shared();
    static void setShared(ItemDateFormatter formatter);

private:
    Clock clock_;
    std::shared_ptr<const DateTextFormat> format_;
};

} // namespace orvane::app
