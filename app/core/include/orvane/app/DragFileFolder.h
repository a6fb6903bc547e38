#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vestrel/BaseError.h>

namespace orvane::app {

// A fresh private folder that holds the files of one drag until the next
// drag or the end of the program (a file manager copies them after the
// drop). Each file gets a subfolder of its own, so two nouns of the same
// name give two files of that name.
class DragFileFolder {
public:
    // A new folder below parent (the system's temporary folder when empty);
    // null with the error set when it cannot be made.
    static std::unique_ptr<DragFileFolder> create(vestrel::BaseError*& error,
                                                  const std::filesystem::path& parent = {});
    // Removes the folder with everything in it.
    ~DragFileFolder();
    DragFileFolder(const DragFileFolder&) = delete;
    DragFileFolder& operator=(const DragFileFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes file number index under its name, created anew (never through
    // a link, never over an existing file); the file's full path, or the
    // error. The name must be a plain file name.
    vestrel::BaseError* writeFile(std::size_t index, std::u16string_view name,
                                  std::string_view bytes, std::filesystem::path& written);

private:
    explicit DragFileFolder(std::filesystem::path path) : path_(std::move(path)) {}

    std::filesystem::path path_;
};

} // namespace orvane::app
