#pragma once

#include <string>
#include <string_view>

namespace orvane::app {

// Paths taken apart at their folder separator, '/'.
inline constexpr char16_t kPathSeparator = u'/';

// The full path of the running program; empty when it cannot be found.
std::u16string getModulePath();
// Everything up to and including the last separator; empty when there is none.
std::u16string getPathDirectory(std::u16string_view path);
// Everything after the last separator; the whole path when there is none.
std::u16string getPathFileName(std::u16string_view path);
// Of the file name, everything after its last '.'; empty without one.
std::u16string getPathExtension(std::u16string_view path);
// name, '.', extension (the dot also for an empty extension).
std::u16string joinFileExtension(std::u16string_view name, std::u16string_view extension);

} // namespace orvane::app
