// UTF-8 and UTF-16 conversions and the narrow code pages, over any bytes.
#include "vestrel/TextEncoding.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // The bytes as UTF-8: the strict reader, the lenient one, and back.
    if (const auto wide = vestrel::fromUtf8Strict(bytes)) {
        const auto narrow = vestrel::toUtf8Strict(*wide);
        if (!narrow || *narrow != bytes) {
            __builtin_trap(); // valid UTF-8 must come back unchanged
        }
    }
    for (std::size_t position = 0; position < bytes.size();) {
        const std::size_t before = position;
        vestrel::decodeUtf8Char(bytes, position);
        if (position <= before) {
            __builtin_trap(); // every step must move on
        }
    }

    // The bytes as UTF-16 units, lone surrogates and all.
    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), data, units.size() * 2);
    vestrel::toUtf8Strict(units);
    std::u16string copied;
    vestrel::fromUtf16(copied, units.data(), units.size());

    for (const vestrel::TextEncoding encoding :
         {vestrel::kEncodingAscii, vestrel::kEncodingUtf8, vestrel::kEncodingWindows1252,
          vestrel::kEncodingMacRoman}) {
        const std::u16string wide = vestrel::fromNarrow(bytes, encoding);
        vestrel::toNarrow(wide, encoding);
        vestrel::toNarrow(units, encoding);
    }
    return 0;
}
