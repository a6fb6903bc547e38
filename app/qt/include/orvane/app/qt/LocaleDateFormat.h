#pragma once

#include "orvane/app/ItemDateFormatter.h"

#include <QString>

namespace orvane::app {

// A time format without its seconds: "HH:mm:ss" becomes "HH:mm", "h:mm:ss AP"
// "h:mm AP"; the lists show times to the minute.
QString timeFormatWithoutSeconds(const QString& format);

// The user's short date and time formats from the desktop's locale, the time
// without seconds.
class LocaleDateFormat : public DateTextFormat {
public:
    std::u16string shortDate(const vestrel::DateTime& date) const override;
    std::u16string shortTime(const vestrel::DateTime& date) const override;
};

// Makes the lists show dates in the user's formats, on the local clock.
void installLocaleDateFormat();

} // namespace orvane::app
