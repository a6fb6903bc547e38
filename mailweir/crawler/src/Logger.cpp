#include "orvane/mailweir/Logger.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>
#include <vestrel/TextEncoding.h>

namespace orvane {

namespace {

std::mutex gSinkLock;
std::shared_ptr<LogSink> gSink;

} // namespace

void setLogSink(LogSink sink) {
    std::lock_guard lock(gSinkLock);
    gSink = sink ? std::make_shared<LogSink>(std::move(sink)) : nullptr;
}

void Logger::write(LogLevel level, std::u16string_view text) const {
    std::shared_ptr<LogSink> sink;
    {
        std::lock_guard lock(gSinkLock);
        sink = gSink;
    }
    if (sink) {
        (*sink)(level, category_, text);
    }
}

void Logger::writef(LogLevel level, const char* format, va_list arguments) const {
    va_list copy;
    va_copy(copy, arguments);
    int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (size < 0) {
        return;
    }
    // A formatted line is cut at kMaxFormattedLine bytes, as the data server's
    // log has always shown them.
    std::size_t length = std::min(static_cast<std::size_t>(size), kMaxFormattedLine);
    std::vector<char> text(static_cast<std::size_t>(size) + 1);
    std::vsnprintf(text.data(), text.size(), format, arguments);
    write(level,
          vestrel::fromNarrow(std::string_view(text.data(), length), vestrel::kEncodingUtf8));
}

#define ORVANE_LOGGER_PRINTF(name, level)                                                          \
    void Logger::name(const char* format, ...) const {                                             \
        va_list arguments;                                                                         \
        va_start(arguments, format);                                                               \
        writef(level, format, arguments);                                                          \
        va_end(arguments);                                                                         \
    }
ORVANE_LOGGER_PRINTF(debugf, LogLevel::debug)
ORVANE_LOGGER_PRINTF(infof, LogLevel::info)
ORVANE_LOGGER_PRINTF(warnf, LogLevel::warn)
#undef ORVANE_LOGGER_PRINTF

const Logger& outlookAgentLogger() {
    static const Logger kLogger("com.vestrel.outlook.OutlookAgent");
    return kLogger;
}

} // namespace orvane
