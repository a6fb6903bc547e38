#include "orvane/launcher/LaunchLog.h"

#include <cstdio>
#include <fstream>

namespace orvane::launcher {

namespace {

std::string timeStamp(const vestrel::DateTime& time) {
    char stamp[64];
    std::snprintf(stamp, sizeof(stamp), "%d-%02d-%02d  %02d:%02d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    return stamp;
}

} // namespace

std::string launchLogText(const vestrel::DateTime& time, std::string_view javaProgram,
                          std::string_view parameterText) {
    std::string text = timeStamp(time);
    text += "   ";
    text += javaProgram;
    text += '\n';
    text += parameterText;
    return text;
}

std::string launchProblemsText(const vestrel::DateTime& time, std::string_view echoText,
                               const std::vector<std::string>& problems) {
    std::string text = echoText.empty() ? timeStamp(time) : std::string(echoText);
    text += '\n';
    for (const auto& problem : problems) {
        text += "startup: " + problem + "\n";
    }
    return text;
}

std::string launchLogPath(const std::string& home) {
    return home + "/logs/startup.log";
}

bool writeLaunchLog(const std::string& home, std::string_view text) {
    std::ofstream log(launchLogPath(home), std::ios::binary | std::ios::trunc);
    if (!log) {
        return false;
    }
    log.write(text.data(), static_cast<std::streamsize>(text.size()));
    log.flush();
    return static_cast<bool>(log);
}

} // namespace orvane::launcher
