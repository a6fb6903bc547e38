#pragma once

// The bytes of a document file, read with a size limit and written so that
// a failure never leaves the old file damaged.

#include <cstddef>
#include <string>
#include <string_view>
#include <vestrel/BaseError.h>

namespace orvane::app {

// The largest project or person file the program reads: far beyond any
// real one, small enough that a wrong file cannot fill the memory.
inline constexpr std::size_t kMaxDocumentBytes = 16u * 1024u * 1024u;

// Reads the whole regular file. Errors: the file cannot be opened or read
// (a WinError from errno), or it is larger than maxBytes (file too large).
vestrel::BaseError* readDocumentFile(const std::u16string& path, std::string& bytes,
                                     std::size_t maxBytes = kMaxDocumentBytes);
// Writes the bytes to a new file beside path and renames it over path only
// once it is complete and flushed; on any failure path is untouched and the
// new file is removed.
vestrel::BaseError* replaceFileContents(const std::u16string& path, std::string_view bytes);

// The system's failure errnoValue as an error (a WinError).
vestrel::BaseError* systemError(int errnoValue);
// Writes every byte to the open file, again after an interruption.
vestrel::BaseError* writeFully(int fd, std::string_view bytes);

} // namespace orvane::app
