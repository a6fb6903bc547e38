#pragma once

#include <cstdint>
#include <string>

namespace vestrel {
class BaseError;
}

namespace orvane::jni {

// Results of opening a file, numbered as the shell numbers them: above 32 is
// success, 32 and below a failure.
inline constexpr std::uint32_t kOpenStarted = 42;
inline constexpr std::uint32_t kOpenFileNotFound = 2;
inline constexpr std::uint32_t kOpenFailed = 5;
inline constexpr std::uint32_t kOpenNoAssociation = 31;

// Hands a file to the desktop to open it for the user.
class FileOpener {
public:
    virtual ~FileOpener() = default;
    // Opens path with the program associated with its type.
    virtual std::uint32_t open(const std::string& path) = 0;
    // Lets the user choose a program for path.
    virtual std::uint32_t openWith(const std::string& path) = 0;
    // Why the last open failed, in the user's terms (which file or program,
    // and what to do); null when the opener cannot tell.
    virtual vestrel::BaseError* whyNotOpened() { return nullptr; }
};

// Opens path (a shortcut: its target) through opener; when no program is
// associated, asks opener to let the user choose one for the path as given.
// Answers an "errOpenFileFailed" error naming the result when that fails too,
// with the opener's reason as its cause, null when the file was handed over. A path holding a NUL
// names no file: it fails as not found without asking opener.
vestrel::BaseError* openFile(const std::string& path, FileOpener& opener);

} // namespace orvane::jni
