#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace orvane::jnitesting {

// A fresh folder under the system's temporary folder, removed with its
// contents when the test ends.
class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orvane-jni-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The folder's path with a trailing '/'.
    std::string slashed() const { return path_.string() + "/"; }

private:
    std::filesystem::path path_;
};

} // namespace orvane::jnitesting
