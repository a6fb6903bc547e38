#pragma once

// A stored message shown in Evolution rather than as a copy: Evolution
// shows a message of one of its Maildir accounts when asked on its command
// line for the message's Message-ID ("mid:<id>"): it searches all its
// accounts and shows what it finds in its mail window, started first when
// it does not run. It has no way to be asked for one file or folder uid.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform::shell {

inline constexpr const char* kEvolutionProgram = "evolution";
// The most account files read, and the largest one.
inline constexpr std::size_t kMaxEvolutionSources = 512;
inline constexpr std::size_t kMaxEvolutionSourceSize = 64 * 1024;

// The Maildir folder of an account, from its source file (a key file of
// Evolution's data server); nothing for another kind of account, one that
// is disabled, or a path that is not absolute.
std::optional<std::filesystem::path> maildirAccountPath(std::string_view sourceText);

// The Maildir folders of the user's Evolution accounts
// ($XDG_CONFIG_HOME/evolution/sources/*.source, within the limits above).
std::vector<std::filesystem::path> evolutionMaildirAccounts();

// Whether the file is a message of the Maildir++ tree at root: in the cur
// or new folder of root or of one of its ".Name" folders.
bool maildirHoldsMessage(const std::filesystem::path& root, const std::filesystem::path& message);

// The one argument that asks Evolution for the message with this
// Message-ID (without its angle brackets): "mid:" and the id, every byte
// but letters, digits and "-._~@" percent-escaped. Nothing for an id that
// Evolution would not search for as it stands: empty, or holding white
// space, quotes or control characters, which it drops or cannot take.
std::optional<std::string> evolutionMessageArgument(std::string_view messageId);

// Asks the Evolution in PATH, started as the user's own program, to show
// the message: true when it is installed, one of its accounts holds the
// file, the id can be asked for, and Evolution was started.
bool showInEvolution(const std::filesystem::path& message, std::string_view messageId);

} // namespace orvane::platform::shell
