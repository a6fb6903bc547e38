#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvane::app {

// A 32-bit picture with per-pixel alpha, decoded from an uncompressed
// Truevision TGA file: blue, green, red, alpha per pixel, rows from the top
// down (the file stores them from the bottom up).
struct TgaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width * height * 4 bytes

    // The four bytes of the pixel at (x, y), y counted from the top.
    const std::uint8_t* pixel(int x, int y) const {
        return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
};

// Decodes the one kind of TGA the program's pictures use: no image id, no
// colour map, type 2, 32 bits per pixel, descriptor 8 (eight alpha bits,
// origin at the lower left). Nothing for any other header, a header shorter
// than 18 bytes or a width or height of 0. Pixel data shorter than the
// picture leaves the rest zero; bytes after it are ignored. With premultiply
// each colour becomes value * alpha / 255, rounded down.
std::optional<TgaImage> decodeTga(std::span<const std::uint8_t> bytes, bool premultiply);

} // namespace orvane::app
