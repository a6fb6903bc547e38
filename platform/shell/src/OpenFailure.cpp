#include "orvane/platform/shell/OpenFailure.h"

#include "orvane/platform/shell/TypeOpener.h"

#include <chrono>
#include <filesystem>
#include <glib.h>
#include <memory>
#include <orvane/platform/process/ProgramLocation.h>
#include <orvane/platform/process/ProgramOutput.h>
#include <orvane/platform/process/UserProgram.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>
#include <vestrel/LocalizedError.h>
#include <vestrel/TextEncoding.h>

namespace orvane::platform::shell {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLongestAnswer = 4096;
constexpr std::u16string_view kPackage = kOpenFailurePackage;
// Debian's xdg-utils exit codes.
constexpr int kFileMissingCode = 2;
constexpr int kProgramFailedCode = 4;

// xdg-mime's answer to a query, its first line without blanks; nothing
// when it cannot be asked.
std::optional<std::string> askXdgMime(const std::vector<std::string>& arguments,
                                      std::chrono::milliseconds patience) {
    const std::optional<fs::path> query = process::findProgram("xdg-mime");
    if (!query) {
        return std::nullopt;
    }
    process::SpawnOptions options;
    options.standardInput = process::Stream::null;
    options.standardError = process::Stream::null;
    process::ProgramOutput answer;
    if (process::runForOutput(*query, arguments, options, patience, kLongestAnswer, answer) ||
        answer.status != process::ExitStatus{false, 0}) {
        return std::nullopt;
    }
    std::string line = answer.text.substr(0, answer.text.find('\n'));
    const std::size_t first = line.find_first_not_of(" \t\r");
    const std::size_t last = line.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
}

// The file's type as xdg-mime tells it ("text/plain; charset=..." gives
// "text/plain"); empty when it cannot be told.
std::string fileType(const std::string& path, std::chrono::milliseconds patience) {
    std::optional<std::string> type = askXdgMime({"query", "filetype", path}, patience);
    if (!type) {
        return {};
    }
    return type->substr(0, type->find(';'));
}

std::string environmentOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

// The applications folders xdg-open searches, in its order.
std::vector<fs::path> applicationFolders() {
    const char* home = std::getenv("HOME");
    std::string folders =
        environmentOr("XDG_DATA_HOME", std::string(home != nullptr ? home : "") + "/.local/share");
    folders += ":" + environmentOr("XDG_DATA_DIRS", "/usr/local/share/:/usr/share/");
    std::vector<fs::path> found;
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        if (end > start) {
            found.push_back(fs::path(folders.substr(start, end - start)) / "applications");
        }
        start = end + 1;
    }
    return found;
}

// The entry's file: "vendor-app.desktop" may also be "vendor/app.desktop",
// and a folder's subfolders are searched too.
std::optional<fs::path> findEntry(const fs::path& folder, const std::string& entry) {
    std::error_code error;
    std::vector<std::string> names{entry};
    if (const std::size_t dash = entry.find('-'); dash != std::string::npos) {
        names.push_back(entry.substr(0, dash) + "/" + entry.substr(dash + 1));
    }
    for (const std::string& name : names) {
        if (fs::is_regular_file(folder / name, error)) {
            return folder / name;
        }
    }
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().filename() == entry && it->is_regular_file(error)) {
            return it->path();
        }
    }
    return std::nullopt;
}

bool isProgramInstalled(const std::string& program) {
    if (program.empty()) {
        return false;
    }
    if (program.find('/') == std::string::npos) {
        return process::findProgram(program).has_value();
    }
    struct stat info {};
    return stat(program.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(program.c_str(), X_OK) == 0;
}

// Name and the first word of Exec of a desktop entry, read with GLib's
// key files (the desktop entry format is theirs).
void readEntry(const fs::path& file, DesktopProgram& program) {
    using KeyFile = std::unique_ptr<GKeyFile, decltype(&g_key_file_free)>;
    const KeyFile keys(g_key_file_new(), &g_key_file_free);
    if (!g_key_file_load_from_file(keys.get(), file.c_str(), G_KEY_FILE_NONE, nullptr)) {
        return;
    }
    const auto text = [&](const char* key, bool localized) {
        gchar* value = localized ? g_key_file_get_locale_string(keys.get(), "Desktop Entry", key,
                                                                nullptr, nullptr)
                                 : g_key_file_get_string(keys.get(), "Desktop Entry", key, nullptr);
        std::string result = value != nullptr ? value : "";
        g_free(value);
        return result;
    };
    program.name = text("Name", true);
    const std::string exec = text("Exec", false);
    gchar** words = nullptr;
    if (g_shell_parse_argv(exec.c_str(), nullptr, &words, nullptr) && words[0] != nullptr) {
        program.program = words[0];
    }
    g_strfreev(words);
}

// What went wrong once the helper ended with status, asked of the desktop.
void explain(OpenFailure& failure, bool isFile, std::chrono::milliseconds patience) {
    const process::ExitStatus& status = *failure.status;
    failure.cause = OpenFailure::Cause::helperFailed;
    if (!status.signalled && status.code == kFileMissingCode && isFile) {
        failure.cause = OpenFailure::Cause::fileMissing;
        return;
    }
    if (failure.type.empty() && isFile) {
        failure.type = fileType(failure.target, patience);
    }
    if (failure.type.empty()) {
        return;
    }
    std::optional<DesktopProgram> program = desktopProgramFor(failure.type, patience);
    if (!program) {
        return;
    }
    failure.program = std::move(*program);
    if (failure.program.entry.empty()) {
        failure.cause = OpenFailure::Cause::noProgramForType;
    } else if (failure.program.entryFound && !failure.program.installed) {
        failure.cause = OpenFailure::Cause::programMissing;
    } else if (failure.program.entryFound && !status.signalled &&
               status.code == kProgramFailedCode) {
        failure.cause = OpenFailure::Cause::programFailed;
    }
}

std::u16string wide(const std::string& text) {
    return vestrel::fromNarrow(text, vestrel::kEncodingUtf8);
}

// The type in the user's words.
std::u16string kindOf(const std::string& type) {
    return type == kMailtoType ? u"writing mail (mailto)" : u"files of type " + wide(type);
}

// What the helper's exit code says.
std::u16string helperVerdict(const process::ExitStatus& status) {
    if (status.signalled) {
        return u"it was ended by signal " + wide(std::to_string(status.code));
    }
    std::u16string code = u"it ended with code " + wide(std::to_string(status.code));
    switch (status.code) {
    case 1:
        return code + u": it could not read what it was given";
    case 2:
        return code + u": what it was given is not there";
    case 3:
        return code + u": it found no program to open it with";
    case 4:
        return code + u": the program it started failed";
    default:
        return code;
    }
}

} // namespace

std::optional<DesktopProgram> desktopProgramFor(const std::string& mimeType,
                                                std::chrono::milliseconds patience) {
    std::optional<std::string> entry = askXdgMime({"query", "default", mimeType}, patience);
    if (!entry) {
        return std::nullopt;
    }
    DesktopProgram program;
    program.entry = *entry;
    if (program.entry.empty() || program.entry.find('/') != std::string::npos) {
        return program;
    }
    for (const fs::path& folder : applicationFolders()) {
        if (std::optional<fs::path> file = findEntry(folder, program.entry)) {
            program.entryFound = true;
            readEntry(*file, program);
            program.installed = isProgramInstalled(program.program);
            break;
        }
    }
    return program;
}

OpenFailure handToDesktop(const char* helper, const std::string& target, std::string type,
                          bool isFile, std::chrono::milliseconds patience) {
    OpenFailure failure;
    failure.helper = helper;
    failure.target = target;
    failure.type = std::move(type);
    struct stat info {};
    if (isFile && stat(target.c_str(), &info) != 0) {
        failure.cause = OpenFailure::Cause::fileMissing;
        return failure;
    }
    const std::optional<fs::path> program = process::findProgram(helper);
    process::Process running;
    // A relative path that starts with '-' would be read as an option.
    const std::string argument = isFile && target.front() == '-' ? "./" + target : target;
    if (!program ||
        process::Process::spawn(*program, {argument}, process::userProgramOptions(), running)) {
        failure.cause = OpenFailure::Cause::noHelper;
        return failure;
    }
    failure.status = running.waitFor(patience);
    if (!failure.status) {
        // In a session of its own, what it starts outlives the system.
        std::thread([still = std::move(running)]() mutable { still.wait(); }).detach();
        return failure;
    }
    if (*failure.status != process::ExitStatus{false, 0}) {
        explain(failure, isFile, patience);
    }
    return failure;
}

vestrel::BaseError* openFailureError(const OpenFailure& failure) {
    using Cause = OpenFailure::Cause;
    const vestrel::Severity error = vestrel::kSeverityError;
    const std::u16string helper = wide(failure.helper);
    const std::u16string name =
        failure.program.name.empty() ? wide(failure.program.program) : wide(failure.program.name);
    switch (failure.cause) {
    case Cause::none:
        return nullptr;
    case Cause::fileMissing:
        return vestrel::makeLocalizedError(
            kPackage, kFileMissingId,
            u"The file ^file^ is not there: it was moved, renamed or deleted.", error,
            {{u"file", wide(failure.target)}});
    case Cause::noHelper:
        return vestrel::makeLocalizedError(
            kPackage, u"errNoDesktopHelper",
            u"^helper^ is not installed or does not start: Orvane opens items through it. "
            u"Install it with Debian's xdg-utils.",
            error, {{u"helper", helper}});
    case Cause::noProgramForType:
        return vestrel::makeLocalizedError(
            kPackage, u"errNoProgramForType",
            u"No program is set on this desktop for ^kind^. Choose one with your desktop's "
            u"default applications, or with \"xdg-mime default PROGRAM.desktop ^type^\".",
            error, {{u"kind", kindOf(failure.type)}, {u"type", wide(failure.type)}});
    case Cause::programMissing:
        return vestrel::makeLocalizedError(
            kPackage, u"errDesktopProgramMissing",
            u"^name^ is not installed: this desktop uses it for ^kind^ (^program^, named in "
            u"^entry^). Install it, or choose another program with your desktop's default "
            u"applications, or with \"xdg-mime default PROGRAM.desktop ^type^\".",
            error,
            {{u"name", name},
             {u"kind", kindOf(failure.type)},
             {u"program", wide(failure.program.program)},
             {u"entry", wide(failure.program.entry)},
             {u"type", wide(failure.type)}});
    case Cause::programFailed:
        return vestrel::makeLocalizedError(
            kPackage, u"errDesktopProgramFailed",
            u"^name^ (^program^), which this desktop uses for ^kind^, failed: ^helper^ ended "
            u"with code ^code^.",
            error,
            {{u"name", name},
             {u"program", wide(failure.program.program)},
             {u"kind", kindOf(failure.type)},
             {u"helper", helper},
             {u"code", wide(std::to_string(failure.status ? failure.status->code : 0))}});
    case Cause::helperFailed:
        return vestrel::makeLocalizedError(
            kPackage, u"errDesktopHelperFailed", u"^helper^ could not open it: ^why^.", error,
            {{u"helper", helper},
             {u"why", failure.status ? helperVerdict(*failure.status) : u"it did not answer"}});
    }
    return nullptr;
}

} // namespace orvane::platform::shell
