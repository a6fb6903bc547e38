#include "vestrel/UnicodeCharacter.h"

#include "TextTables.inc"

#include <algorithm>
#include <iterator>

namespace vestrel {
namespace {

template <std::size_t N>
bool inRanges(const tables::CodePointRange (&ranges)[N], char32_t codePoint) {
    const auto* end = std::end(ranges);
    const auto* found = std::lower_bound(
        std::begin(ranges), end, codePoint,
        [](const tables::CodePointRange& range, char32_t value) { return range.last < value; });
    return found != end && found->first <= codePoint;
}

template <std::size_t N>
char32_t mapped(const tables::CaseMapping (&mappings)[N], char32_t character) {
    const auto* end = std::end(mappings);
    const auto* found = std::lower_bound(
        std::begin(mappings), end, character,
        [](const tables::CaseMapping& mapping, char32_t value) { return mapping.from < value; });
    if (found == end || found->from != character) {
        return character;
    }
    return found->to;
}

} // namespace

char32_t unicodeToLower(char32_t character) {
    return mapped(tables::kLowerMappings, character);
}

char32_t unicodeToUpper(char32_t character) {
    return mapped(tables::kUpperMappings, character);
}

bool isUnicodeDigit(char32_t codePoint) {
    return inRanges(tables::kDigitRanges, codePoint);
}

bool isUnicodeLetter(char32_t codePoint) {
    return inRanges(tables::kLetterRanges, codePoint);
}

} // namespace vestrel
