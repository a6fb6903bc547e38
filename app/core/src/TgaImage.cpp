#include "orvane/app/TgaImage.h"

#include <algorithm>

namespace orvane::app {
namespace {

constexpr std::size_t kHeaderSize = 18;
constexpr std::uint8_t kTrueColour = 2;
constexpr std::uint8_t kPixelDepth = 32;
constexpr std::uint8_t kDescriptor = 8; // eight alpha bits, origin lower left
// Short pixel data is zero-filled, so without a bound an 18-byte header could
// ask for 65535 x 65535 pixels (17 GB). The program's pictures are far smaller.
constexpr int kMaxSide = 4096;

int readUint16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return bytes[offset] | (bytes[offset + 1] << 8);
}

bool headerAccepted(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= kHeaderSize && bytes[0] == 0 && bytes[1] == 0 &&
           bytes[2] == kTrueColour && bytes[16] == kPixelDepth && bytes[17] == kDescriptor;
}

} // namespace

std::optional<TgaImage> decodeTga(std::span<const std::uint8_t> bytes, bool premultiply) {
    if (!headerAccepted(bytes)) {
        return std::nullopt;
    }
    TgaImage image;
    image.width = readUint16(bytes, 12);
    image.height = readUint16(bytes, 14);
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide ||
        image.height > kMaxSide) {
        return std::nullopt;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4;
    image.pixels.assign(rowBytes * image.height, 0);

    const auto data = bytes.subspan(kHeaderSize);
    for (int fileRow = 0; fileRow < image.height; ++fileRow) {
        const std::size_t start = fileRow * rowBytes;
        if (start >= data.size()) {
            break;
        }
        const std::size_t count = std::min(rowBytes, data.size() - start);
        const std::size_t targetRow = image.height - 1 - fileRow;
        std::copy_n(data.begin() + start, count, image.pixels.begin() + targetRow * rowBytes);
    }

    if (premultiply) {
        for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
            const unsigned alpha = image.pixels[i + 3];
            for (std::size_t c = 0; c < 3; ++c) {
                image.pixels[i + c] = static_cast<std::uint8_t>(image.pixels[i + c] * alpha / 255);
            }
        }
    }
    return image;
}

} // namespace orvane::app
