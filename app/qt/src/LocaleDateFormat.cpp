#include "orvane/app/qt/LocaleDateFormat.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

namespace orvane::app {

namespace {

std::u16string fromQString(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
}

} // namespace

QString timeFormatWithoutSeconds(const QString& format) {
    // The seconds with the separator before them, and any fraction after.
    static const QRegularExpression seconds(QStringLiteral("[^hHmaApPtz' ]?s+(\\.z+)?"));
    return QString(format).remove(seconds).trimmed();
}

std::u16string LocaleDateFormat::shortDate(const vestrel::DateTime& date) const {
    const QDate day(date.year, date.month, date.day);
    return day.isValid() ? fromQString(QLocale::system().toString(day, QLocale::ShortFormat))
                         : std::u16string();
}

std::u16string LocaleDateFormat::shortTime(const vestrel::DateTime& date) const {
    const QTime time(date.hour, date.minute);
    const QLocale locale = QLocale::system();
    return time.isValid()
               ? fromQString(locale.toString(
                     time, timeFormatWithoutSeconds(locale.timeFormat(QLocale::ShortFormat))))
               : std::u16string();
}

void installLocaleDateFormat() {
    ItemDateFormatter::setShared(
        ItemDateFormatter(ItemDateFormatter::localNow, std::make_shared<LocaleDateFormat>()));
}

} // namespace orvane::app
