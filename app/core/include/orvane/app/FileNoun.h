#pragma once

#include <orvane/model/FileInstance.h>
#include <string_view>
#include <vestrel/Ref.h>

namespace orvane::app {

// The noun of the file at a path (a path text, pathText's form): its name,
// path, file: URL, and, when the file can be read, its size and times
// (UTC, to the second), as the watcher reports the files it sees.
vestrel::Ref<FileInstance> fileNounAt(std::u16string_view path);

} // namespace orvane::app
