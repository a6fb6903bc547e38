#pragma once

// What a file on disk is: which file, of what size, last changed when. A
// file edited in place changes its times, one written beside it and renamed
// over it its identity; an unchanged state means unchanged contents, but for
// a file rewritten within one tick of the clock at the same size.

#include <ctime>
#include <filesystem>
#include <sys/stat.h>
#include <sys/types.h>

namespace orvane::platform {

struct FileState {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileState& other) const;
};

// The state of the file at path now; a missing file does not exist.
FileState fileStateAt(const std::filesystem::path& path);
// The state of a file already looked at.
FileState fileStateOf(const struct stat& info);

} // namespace orvane::platform
