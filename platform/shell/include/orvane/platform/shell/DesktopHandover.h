#pragma once

// Files handed to a desktop program (opened attachments, message and card
// copies) are copies in a folder of their own that only the user can read,
// in the temporary folder (TMPDIR); the program may read them at any time
// after it started, so they stay until the data server's start removes
// the folders nobody touched for a day. A copy is never a document of its
// own: while its program shows it, the item it was made for is the one
// the user works on.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform::shell {

// The names of the copies of a whole item: a message, which the desktop
// knows as a mail message by ".eml", and a person's card.
inline constexpr std::string_view kMessageCopyName = "message.eml";
inline constexpr std::string_view kContactCardCopyName = "contact.vcf";

// Whether the path names a file in a folder made by privateHandoverFolder
// (by the folder's name, wherever the temporary folder was then).
bool isHandoverCopy(std::string_view path);

// A new private folder (0700); nothing when none can be made.
std::optional<std::filesystem::path> privateHandoverFolder();

// A new private folder holding one file of this name and text (0600).
std::optional<std::filesystem::path> privateHandoverFile(const std::string& name,
                                                         const std::string& text);

// What the program that made a copy leaves beside it: which item the copy
// was made for, as the bytes it announced to the desktop watcher. The
// announcement is taken once; the record stays with the copy, so a watcher
// started again still knows the copy's item. It is read back only from a
// copy's folder of the user's own that nobody else can enter, and only up
// to this size.
inline constexpr std::size_t kMaxHandoverRecordSize = 2048;
bool writeHandoverRecord(const std::filesystem::path& copy, std::span<const std::uint8_t> bytes);
std::optional<std::vector<std::uint8_t>> readHandoverRecord(const std::filesystem::path& copy);

} // namespace orvane::platform::shell
