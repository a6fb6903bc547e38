#pragma once

#include "orvane/app/ItemDateFormatter.h"

namespace orvane::app {

// The user's short date and time formats from the desktop's locale.
class LocaleDateFormat : public DateTextFormat {
public:
    std::u16string shortDate(const vestrel::DateTime& date) const override;
    std::u16string shortTime(const vestrel::DateTime& date) const override;
};

// Makes the lists show dates in the user's formats, on the local clock.
void installLocaleDateFormat();

} // namespace orvane::app
