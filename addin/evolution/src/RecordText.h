#pragma once

// Evolution's texts as the add-in's records carry them.

#include <orvane/watchrecords/CopyDataRecords.h>
#include <string>
#include <string_view>
#include <vestrel/TextEncoding.h>

namespace orvane::addin::evolution {

// A text of Evolution's side, empty where it has none.
inline std::string textOf(const char* text) {
    return text != nullptr ? std::string(text) : std::string();
}

// A text of the record is cut at the record's size: the rest would never be
// sent. Bytes that are not UTF-8 are read as replacement characters.
inline std::u16string recordText(std::string_view bytes) {
    return vestrel::fromNarrow(bytes.substr(0, watcher::ItemRecord::kMaxSize),
                               vestrel::kEncodingUtf8);
}

} // namespace orvane::addin::evolution
