// The TGA decoder of the program's pictures.
#include "orvane/app/TgaImage.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    for (const bool premultiply : {false, true}) {
        const auto image = orvane::app::decodeTga(bytes, premultiply);
        if (image &&
            image->pixels.size() != static_cast<std::size_t>(image->width) * image->height * 4) {
            __builtin_trap(); // the pixels must match the size the image reports
        }
    }
    return 0;
}
