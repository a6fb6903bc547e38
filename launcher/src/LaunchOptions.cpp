#include "orvane/launcher/LaunchOptions.h"

#include "orvane/launcher/FoldedCompare.h"

namespace orvane::launcher {

namespace {

bool sameOption(std::string_view token, std::string_view option) {
    return compareFolded(token, option) == 0;
}

} // namespace

void checkOption(std::string_view token, LaunchOptions& options) {
    if (sameOption(token, "-start")) {
        options.start = true;
        options.stop = false;
    } else if (sameOption(token, "-stop")) {
        options.stop = true;
        options.start = false;
    } else if (sameOption(token, "-echo")) {
        options.echo = true;
    }
}

LaunchOptions parseCommandLine(std::string_view commandLine) {
    LaunchOptions options;
    std::string token;
    bool appending = false;
    for (const char c : commandLine) {
        if (c == '-') {
            if (!token.empty()) {
                checkOption(token, options);
            }
            token.assign(1, '-');
            appending = true;
            continue;
        }
        if (c == ' ') {
            appending = false;
            continue;
        }
        if (appending) {
            token += c;
        }
    }
    if (!token.empty()) {
        checkOption(token, options);
    }
    return options;
}

std::string commandLineText(const std::vector<std::string>& arguments) {
    std::string text;
    for (const auto& argument : arguments) {
        if (!text.empty()) {
            text += ' ';
        }
        text += argument;
    }
    return text;
}

} // namespace orvane::launcher
