#pragma once

#include "vestrel/ErrorDefinition.h"

#include <ctime>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace vestrel {

// Which file, and which version of it, a path named when it was read: an
// edited or replaced file has another identity.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};

    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

// The contents of one error-text file: a header (language, package,
// priority) and the entries, each starting at an "Id" line.
struct ErrorTextFile {
    enum class Status { kRead, kCannotOpen, kBadSyntax };

    Language language = kLanguageAmericanEnglish;
    std::u16string package;
    int priority = 5;
    std::vector<ErrorDefinition> entries;
    // Of the file these contents were read from.
    FileIdentity identity;
    // The file was last modified well before it was read. File times are
    // coarse, so an edit in place soon after an earlier one may leave the
    // identity unchanged; only a settled file's identity tells its contents.
    bool settled = false;

    // Larger files, files of more entries and entries of more bytes are
    // refused as bad syntax: real files hold a few hundred short entries,
    // and what is kept in memory stays in proportion to the file.
    static constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;
    static constexpr std::size_t kMaxEntries = 10000;
    static constexpr std::size_t kMaxEntryBytes = 64 * 1024;

    // Reads and parses the file at path; on any status but kRead the result
    // holds nothing of the file. Anything but a regular file (a folder, a
    // FIFO, a device) cannot be opened, and is never waited on.
    static Status read(const std::u16string& path, ErrorTextFile& out);
    // The identity of the file at path now; false when it cannot be found.
    static bool identify(const std::u16string& path, FileIdentity& identity);
    // Parses the file's text; false on a syntax error or a cap exceeded.
    static bool parse(std::string_view text, ErrorTextFile& out);
};

} // namespace vestrel
