#pragma once

// The crawler's logging facade: lines of a named category at a level. Where
// they go is set once with setLogSink (the Java bridge sends them to the
// data server's logging categories; tests record them); without a sink
// they are dropped. Formats are the crawler's own fixed texts, never mail
// text.

#include <cstdarg>
#include <functional>
#include <string>
#include <string_view>

namespace orvane {

// printf-style lines are cut to this many bytes.
inline constexpr std::size_t kMaxFormattedLine = 1023;

enum class LogLevel { debug, info, warn, error };

using LogSink =
    std::function<void(LogLevel level, std::string_view category, std::u16string_view text)>;

// Replaces the sink for every logger; an empty sink drops the lines.
void setLogSink(LogSink sink);

class Logger {
public:
    explicit Logger(std::string category) : category_(std::move(category)) {}

    void debug(std::u16string_view text) const { write(LogLevel::debug, text); }
    void info(std::u16string_view text) const { write(LogLevel::info, text); }
    void warn(std::u16string_view text) const { write(LogLevel::warn, text); }
    void error(std::u16string_view text) const { write(LogLevel::error, text); }
    // printf-style with a fixed format; "%s" arguments are UTF-8.
    void debugf(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void infof(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void warnf(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    const std::string& category() const { return category_; }

private:
    void write(LogLevel level, std::u16string_view text) const;
    void writef(LogLevel level, const char* format, va_list arguments) const;

    std::string category_;
};

// The category of the mail agent's own lines ("com.vestrel.outlook.OutlookAgent").
const Logger& outlookAgentLogger();

} // namespace orvane
