#pragma once

// Handing an item to the desktop (a file, a message copy, a card, a new
// mail to an address) goes through Debian's xdg-utils: xdg-open or
// xdg-email, started as the user's own program. They tell only an exit
// code (1 bad request, 2 file missing, 3 no way to open it, 4 the program
// they started failed); what the user needs is which program, and why. So
// after a failure the desktop is asked what xdg-open would have used: the
// type's default desktop entry ("xdg-mime query default TYPE", which reads
// the mimeapps.list files), found in the applications folders of
// XDG_DATA_HOME and XDG_DATA_DIRS, and the program its Exec line starts.
// Errors are the foundation's: openFailureError makes the one a user sees.

#include <chrono>
#include <optional>
#include <orvane/platform/process/Process.h>
#include <string>
#include <string_view>

namespace vestrel {
class BaseError;
}

namespace orvane::platform::shell {

// The package of the errors openFailureError makes, and the id of the one
// that says the file is not there.
inline constexpr std::u16string_view kOpenFailurePackage = u"com.vestrel.orvane.desktop";
inline constexpr std::u16string_view kFileMissingId = u"errOpenedFileMissing";

// The desktop's helper that writes a new mail, and the type it hands the
// address over as.
inline constexpr const char* kDesktopMailer = "xdg-email";
inline constexpr const char* kMailtoType = "x-scheme-handler/mailto";

// How long the desktop's helpers are waited for: xdg-open and xdg-email
// normally end once the program has started, so a slower one is taken as
// started, and a slower xdg-mime answer is no answer.
inline constexpr std::chrono::milliseconds kDesktopPatience{10'000};

// The program the desktop's settings name for a type.
struct DesktopProgram {
    std::string entry; // the desktop file's name; empty when none is set for the type
    bool entryFound = false;
    std::string name;    // the entry's Name
    std::string program; // the first word of its Exec line
    bool installed = false;
};

// xdg-mime's default for the type, looked up as xdg-open looks it up;
// nothing when xdg-mime cannot be asked (not installed, failing, too slow).
std::optional<DesktopProgram>
desktopProgramFor(const std::string& mimeType,
                  std::chrono::milliseconds patience = kDesktopPatience);

// Why the desktop did not open an item; cause none when it did (or was
// still at it when the wait ended).
struct OpenFailure {
    enum class Cause {
        none,
        fileMissing,      // the file to open is not there
        noHelper,         // xdg-open or xdg-email is not installed, or could not start
        noProgramForType, // no program is set for the type
        programMissing,   // the program the type's desktop entry names is not installed
        programFailed,    // that program started and failed
        helperFailed,     // the helper failed, and the desktop tells no more
    };
    Cause cause = Cause::none;
    std::string helper; // "xdg-open" or "xdg-email"
    std::string target; // the file or the address
    std::string type;   // the MIME type the desktop opens the target by; empty when unknown
    DesktopProgram program;
    // How the helper ended, when it ended within the wait.
    std::optional<process::ExitStatus> status;
};

// Hands target to helper (kDesktopOpener or kDesktopMailer) as its one
// argument, started as the user's own program, and waits for its verdict;
// a helper still running after the wait counts as started and is reaped
// in the background; patience is that wait, and each question to
// xdg-mime's. A file (isFile) that is not there is not handed over.
// type: the MIME type the desktop opens target by; for a file left empty,
// it is asked of xdg-mime when a failure needs explaining.
OpenFailure handToDesktop(const char* helper, const std::string& target, std::string type,
                          bool isFile, std::chrono::milliseconds patience = kDesktopPatience);

// The error the user is told for a failure, saying what failed and why
// with the program's and the type's names; null for none.
vestrel::BaseError* openFailureError(const OpenFailure& failure);

} // namespace orvane::platform::shell
