#pragma once

// How this desktop opens a file of a type: xdg-open starts the program that
// the desktop's settings name as the type's default, the one
// "xdg-mime query default TYPE" tells. Only a clear answer of none counts as
// none: a desktop where xdg-mime cannot be asked (not installed, failing,
// too slow) is left to xdg-open.

#include <filesystem>
#include <string>
#include <string_view>

namespace orvane::platform::shell {

// The desktop's opener, the program the user is told of when it is missing.
inline constexpr const char* kDesktopOpener = "xdg-open";
// The types of what is handed to the desktop: a mail message, a person's card.
inline constexpr const char* kMessageType = "message/rfc822";
inline constexpr const char* kContactCardType = "text/vcard";

struct TypeOpener {
    enum class State {
        ready,            // opener holds xdg-open
        noOpener,         // xdg-open is not on PATH
        noProgramForType, // xdg-open is there, but no program for the type
    };
    State state = State::noOpener;
    std::filesystem::path opener;
};

// Whether xdg-mime's answer to "query default" names no program: nothing
// but blanks and line ends.
bool namesNoProgram(std::string_view answer);

// Asks the desktop for a MIME type ("message/rfc822"); starts xdg-mime and
// waits for its answer.
TypeOpener typeOpener(const std::string& mimeType);

} // namespace orvane::platform::shell
