#include "vestrel/UnicodeCharacter.h"

#include <gtest/gtest.h>

namespace vestrel {
namespace {

TEST(UnicodeCharacter, LowerCaseMappingCoversTheWholeTable) {
    int mapped = 0;
    char32_t first = 0;
    char32_t last = 0;
    for (char32_t c = 0; c < 0x110000; ++c) {
        if (unicodeToLower(c) == c) {
            continue;
        }
        ++mapped;
        first = first == 0 ? c : first;
        last = c;
    }
    EXPECT_EQ(mapped, 735);
    EXPECT_EQ(first, U'A');
    EXPECT_EQ(last, 0x10425u);
    EXPECT_EQ(unicodeToLower(0x10425), 0x1044Du);
    EXPECT_EQ(unicodeToLower(0x130), U'i');
    EXPECT_EQ(unicodeToLower(0x2126), 0x3C9u);
    EXPECT_EQ(unicodeToLower(0xFFFFFFFF), 0xFFFFFFFFu);
}

TEST(UnicodeCharacter, DigitsAreTheDecimalDigitRanges) {
    const struct {
        char32_t first;
        char32_t last;
    } ranges[] = {
        {0x0030, 0x0039},   {0x0660, 0x0669}, {0x06F0, 0x06F9}, {0x0966, 0x096F}, {0x09E6, 0x09EF},
        {0x0A66, 0x0A6F},   {0x0AE6, 0x0AEF}, {0x0B66, 0x0B6F}, {0x0BE7, 0x0BEF}, {0x0C66, 0x0C6F},
        {0x0CE6, 0x0CEF},   {0x0D66, 0x0D6F}, {0x0E50, 0x0E59}, {0x0ED0, 0x0ED9}, {0x0F20, 0x0F29},
        {0x1040, 0x1049},   {0x1369, 0x1371}, {0x17E0, 0x17E9}, {0x1810, 0x1819}, {0xFF10, 0xFF19},
        {0x1D7CE, 0x1D7FF},
    };
    for (const auto& r : ranges) {
        SCOPED_TRACE(static_cast<unsigned>(r.first));
        EXPECT_FALSE(isUnicodeDigit(r.first - 1));
        EXPECT_TRUE(isUnicodeDigit(r.first));
        EXPECT_TRUE(isUnicodeDigit(r.last));
        EXPECT_FALSE(isUnicodeDigit(r.last + 1));
    }
}

TEST(UnicodeCharacter, LettersIncludeIdeographsAndSupplementaryPlanes) {
    const struct {
        char32_t codePoint;
        bool letter;
    } cases[] = {
        {U'A', true},     {U'z', true},     {U'0', false},     {U'_', false},       {0xAA, true},
        {0x2BB, true},    {0x3400, true},   {0x4DB5, true},    {0x4DB6, false},     {0x4E00, true},
        {0x9FA5, true},   {0x9FA6, false},  {0xAC00, true},    {0xD7A3, true},      {0xD7A4, false},
        {0x10330, true},  {0x10349, true},  {0x1034A, false},  {0x10400, true},     {0x1D7C9, true},
        {0x1D7CA, false}, {0x20000, true},  {0x2A6D6, true},   {0x2A6D7, false},    {0x2F800, true},
        {0x2FA1D, true},  {0x2FA1E, false}, {0x110000, false}, {0xFFFFFFFF, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.codePoint));
        EXPECT_EQ(isUnicodeLetter(c.codePoint), c.letter);
    }
}

} // namespace
} // namespace vestrel
