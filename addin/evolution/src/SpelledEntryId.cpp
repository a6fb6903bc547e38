#include "SpelledEntryId.h"

#include <orvane/watchrecords/CopyDataRecords.h>
#include <vestrel/HexDigits.h>

namespace orvane::addin::evolution {

std::optional<std::u16string> spelledEntryId(std::string_view bytes, std::int32_t itemClass) {
    using watcher::ItemRecord;
    // Each byte is two digits of two bytes each: anything longer could never
    // fit, and is not spelled out.
    if (bytes.size() > ItemRecord::kMaxSize / 4) {
        return std::nullopt;
    }
    std::u16string digits;
    digits.reserve(2 * bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        digits.push_back(static_cast<char16_t>(vestrel::kHexDigitsUpper[byte >> 4]));
        digits.push_back(static_cast<char16_t>(vestrel::kHexDigitsUpper[byte & 0xF]));
    }
    ItemRecord bare;
    bare.state = ItemRecord::kSavedItem;
    bare.classOrWindow = itemClass;
    bare.entryId = digits;
    const auto encoded = watcher::encodeItemRecord(bare);
    if (encoded.empty() || encoded.size() > ItemRecord::kMaxSize) {
        return std::nullopt;
    }
    return digits;
}

} // namespace orvane::addin::evolution
