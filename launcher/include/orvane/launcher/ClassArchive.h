#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::launcher {

// The mark a Java runtime writes first into the class-data archive it makes
// of an application's classes, in the machine's byte order. It writes the
// header last, so an archive cut short while it was written starts with
// zeros.
inline constexpr std::uint32_t classArchiveMark = 0xf00baba8;

// The archive in the user's cache folder; empty when there is no folder, or
// when its path holds a ":", at which the runtime's option would split it.
std::string classArchiveIn(const std::string& cacheFolder);

// Whether bytes, the start of a file, begin with the mark.
bool startsAsClassArchive(std::string_view bytes);

// Removes the archive file when it is there but does not start with the
// mark: given such a file the runtime maps no archive at all, not even its
// own base archive, and never writes a new one, so every later start would
// be slower than one without an archive. A missing file or one that starts
// right is left; the runtime checks the rest itself and writes the archive
// anew when it does not fit.
void removeDamagedClassArchive(const std::string& archive);

} // namespace orvane::launcher
