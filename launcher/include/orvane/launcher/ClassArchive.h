#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// What the runtime checks of each jar before it maps an archive written for
// the class path: one line a jar, its size, modification time and path ("-"
// for a jar it cannot look at).
std::string classPathFacts(const std::vector<std::string>& jars);

// Keeps the archive only when it was written for jars with these facts, and
// otherwise removes it, writing the facts beside it (in archive + ".jars")
// for the archive the runtime writes at the server's end. A runtime given an
// archive of other jars (the server's jar after an update) maps none of it
// and never writes a new one: without this every later start would run from
// the jars, as slow as the first. An archive with no facts beside it is
// removed too: which jars it was written for is not known.
void removeClassArchiveOfOtherJars(const std::string& archive, const std::string& facts);

} // namespace orvane::launcher
