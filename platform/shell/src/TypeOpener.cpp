#include "orvane/platform/shell/TypeOpener.h"

#include <chrono>
#include <optional>
#include <orvane/platform/process/ProgramLocation.h>
#include <orvane/platform/process/ProgramOutput.h>

namespace orvane::platform::shell {

namespace {

using namespace std::chrono_literals;

// xdg-mime reads a few small settings files; a slower answer is no answer.
constexpr auto kPatience = 10s;
// A desktop file's name, with room to spare.
constexpr std::size_t kLongestAnswer = 4096;

// True when xdg-mime answered, and named no program.
bool typeHasNoProgram(const std::string& mimeType) {
    const std::optional<std::filesystem::path> query = process::findProgram("xdg-mime");
    if (!query) {
        return false;
    }
    process::SpawnOptions options;
    options.standardInput = process::Stream::null;
    options.standardError = process::Stream::null;
    process::ProgramOutput answer;
    if (process::runForOutput(*query, {"query", "default", mimeType}, options, kPatience,
                              kLongestAnswer, answer) ||
        answer.status != process::ExitStatus{false, 0}) {
        return false;
    }
    return namesNoProgram(answer.text);
}

} // namespace

bool namesNoProgram(std::string_view answer) {
    return answer.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

TypeOpener typeOpener(const std::string& mimeType) {
    TypeOpener found;
    const std::optional<std::filesystem::path> opener = process::findProgram(kDesktopOpener);
    if (!opener) {
        return found;
    }
    if (typeHasNoProgram(mimeType)) {
        found.state = TypeOpener::State::noProgramForType;
        return found;
    }
    found.state = TypeOpener::State::ready;
    found.opener = *opener;
    return found;
}

} // namespace orvane::platform::shell
