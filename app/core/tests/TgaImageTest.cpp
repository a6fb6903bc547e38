#include "orvane/app/TgaImage.h"

#include "orvane/app/ProgramResources.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace orvane::app {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes header(int width, int height, std::uint8_t type = 2, std::uint8_t depth = 32,
             std::uint8_t descriptor = 8, std::uint8_t idLength = 0, std::uint8_t mapType = 0) {
    Bytes h(18, 0);
    h[0] = idLength;
    h[1] = mapType;
    h[2] = type;
    h[12] = width & 0xFF;
    h[13] = width >> 8;
    h[14] = height & 0xFF;
    h[15] = height >> 8;
    h[16] = depth;
    h[17] = descriptor;
    return h;
}

// Pixel n of the file (bottom row first) is (n, 10 + n, 20 + n, 255): every
// pixel differs, so a missing flip or swapped sides shows.
Bytes numberedPicture(int width, int height) {
    Bytes bytes = header(width, height);
    for (int n = 0; n < width * height; ++n) {
        const auto v = static_cast<std::uint8_t>(n);
        bytes.insert(bytes.end(), {v, static_cast<std::uint8_t>(10 + v),
                                   static_cast<std::uint8_t>(20 + v), 255});
    }
    return bytes;
}

std::array<std::uint8_t, 4> at(const TgaImage& image, int x, int y) {
    const auto* p = image.pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

TEST(TgaImageTest, RowsAreFlippedSoTheTopRowComesFirst) {
    const auto image = decodeTga(numberedPicture(2, 3), false);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 3);
    // The file's first row (pixels 0 and 1) is the bottom row.
    EXPECT_EQ(at(*image, 0, 2), (std::array<std::uint8_t, 4>{0, 10, 20, 255}));
    EXPECT_EQ(at(*image, 1, 2), (std::array<std::uint8_t, 4>{1, 11, 21, 255}));
    EXPECT_EQ(at(*image, 0, 1), (std::array<std::uint8_t, 4>{2, 12, 22, 255}));
    EXPECT_EQ(at(*image, 0, 0), (std::array<std::uint8_t, 4>{4, 14, 24, 255}));
    EXPECT_EQ(at(*image, 1, 0), (std::array<std::uint8_t, 4>{5, 15, 25, 255}));
}

TEST(TgaImageTest, PremultiplyRoundsDown) {
    struct Case {
        std::array<std::uint8_t, 4> in;
        std::array<std::uint8_t, 4> out;
    };
    const Case cases[] = {
        {{200, 100, 50, 128}, {100, 50, 25, 128}}, {{255, 255, 255, 255}, {255, 255, 255, 255}},
        {{255, 1, 77, 0}, {0, 0, 0, 0}},           {{255, 254, 3, 1}, {1, 0, 0, 1}},
        {{101, 3, 255, 254}, {100, 2, 254, 254}},
    };
    for (const auto& c : cases) {
        Bytes bytes = header(1, 1);
        bytes.insert(bytes.end(), c.in.begin(), c.in.end());
        const auto plain = decodeTga(bytes, false);
        const auto premultiplied = decodeTga(bytes, true);
        ASSERT_TRUE(plain && premultiplied);
        EXPECT_EQ(at(*plain, 0, 0), c.in);
        EXPECT_EQ(at(*premultiplied, 0, 0), c.out) << int(c.in[0]) << " alpha " << int(c.in[3]);
    }
}

TEST(TgaImageTest, RefusesEveryOtherHeader) {
    // Headers other than the first two come with enough pixel data for a
    // 3x3 picture, so only the header can be the reason.
    const auto withPixels = [](Bytes bytes) {
        bytes.resize(18 + 3 * 3 * 4, 7);
        return bytes;
    };
    Bytes shortHeader = header(1, 1);
    shortHeader.resize(17);
    const std::pair<std::string, Bytes> cases[] = {
        {"empty", {}},
        {"17 bytes", shortHeader},
        {"24-bit pixels", withPixels(header(1, 1, 2, 24))},
        {"run-length compressed", withPixels(header(1, 1, 10))},
        {"colour-mapped", withPixels(header(1, 1, 1))},
        {"image id", withPixels(header(1, 1, 2, 32, 8, 4))},
        {"colour map present", withPixels(header(1, 1, 2, 32, 8, 0, 1))},
        {"origin at the upper left", withPixels(header(1, 1, 2, 32, 0x28))},
        {"no alpha bits", withPixels(header(1, 1, 2, 32, 0))},
        {"width 0", withPixels(header(0, 3))},
        {"height 0", withPixels(header(3, 0))},
        {"wider than 4096", header(4097, 1)},
        {"taller than 4096", header(1, 4097)},
        {"65535 square from a bare header", header(65535, 65535)},
    };
    for (const auto& [what, bytes] : cases) {
        EXPECT_FALSE(decodeTga(bytes, true)) << what;
    }
}

TEST(TgaImageTest, ShortPixelDataIsZeroFilledAndTrailingBytesIgnored) {
    Bytes truncated = numberedPicture(2, 3);
    truncated.resize(18 + 4 * 3 + 2); // three pixels and half of the fourth
    const auto image = decodeTga(truncated, false);
    ASSERT_TRUE(image);
    EXPECT_EQ(at(*image, 1, 2), (std::array<std::uint8_t, 4>{1, 11, 21, 255}));
    EXPECT_EQ(at(*image, 0, 1), (std::array<std::uint8_t, 4>{2, 12, 22, 255}));
    EXPECT_EQ(at(*image, 1, 1), (std::array<std::uint8_t, 4>{3, 13, 0, 0}));
    EXPECT_EQ(at(*image, 0, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));

    const auto headerOnly = decodeTga(header(2, 3), false);
    ASSERT_TRUE(headerOnly);
    EXPECT_EQ(headerOnly->pixels, Bytes(2 * 3 * 4, 0));

    Bytes withFooter = numberedPicture(2, 3);
    const std::string footer = "TRUEVISION-XFILE.";
    withFooter.insert(withFooter.end(), footer.begin(), footer.end());
    const auto exact = decodeTga(numberedPicture(2, 3), false);
    const auto footed = decodeTga(withFooter, false);
    ASSERT_TRUE(exact && footed);
    EXPECT_EQ(footed->pixels, exact->pixels);
}

TEST(TgaImageTest, TheProgramsPicturesDecode) {
    const std::tuple<int, int, int> pictures[] = {
        {128, 32, 32},  {149, 477, 300}, {154, 192, 32},
        {155, 192, 32}, {156, 192, 32},  {157, 465, 260},
    };
    for (const auto& [number, width, height] : pictures) {
        const auto image = decodeTga(findTgaResource(number), true);
        ASSERT_TRUE(image) << number;
        EXPECT_EQ(image->width, width) << number;
        EXPECT_EQ(image->height, height) << number;
    }
    EXPECT_TRUE(findTgaResource(4711).empty());
}

} // namespace
} // namespace orvane::app
