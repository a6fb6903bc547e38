// UTF-8 sequences one at a time. Only the shortest form of a Unicode scalar
// value is produced or accepted, so what we write is what XML parsers and
// other peers accept, and what we read cannot smuggle in a character through
// an overlong form. Of Java's modified UTF-8 only the surrogate codes in
// three-byte form are read (unchanged, as it writes supplementary characters
// that way); its two-byte zero, C0 80, is an overlong form and is refused
// like any other. The strict reading refuses surrogate codes too.

#include "vestrel/TextEncoding.h"
#include "vestrel/Utf16.h"

#include <array>

namespace vestrel {
namespace {

constexpr char32_t kMaximumCodePoint = 0x10FFFF;

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}
// Bytes in the sequence that a lead byte announces, or 0 when the byte
// cannot start a multi-byte sequence.
std::size_t sequenceLength(unsigned char lead) {
    if ((lead & 0xE0) == 0xC0) {
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        return 3;
    }
    if ((lead & 0xF8) == 0xF0) {
        return 4;
    }
    if ((lead & 0xFC) == 0xF8) {
        return 5;
    }
    if ((lead & 0xFE) == 0xFC) {
        return 6;
    }
    return 0;
}

// The smallest value that needs a sequence of the given length.
constexpr std::array<char32_t, 5> kShortestFormMinimum = {0, 0, 0x80, 0x800, 0x10000};

// Malformed input: everything up to the next 7-bit byte goes, so that a run
// of stray bytes gives one replacement character.
char32_t skipMalformed(std::string_view text, std::size_t& position) {
    while (position < text.size() && static_cast<unsigned char>(text[position]) >= 0x80) {
        ++position;
    }
    return kReplacementCharacter;
}

void appendEncoded(char32_t value, std::string& out) {
    if (value < 0x80) {
        out.push_back(static_cast<char>(value));
        return;
    }
    if (value < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (value >> 6)));
        out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
        return;
    }
    if (value < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (value >> 12)));
        out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
        return;
    }
    out.push_back(static_cast<char>(0xF0 | (value >> 18)));
    out.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
}

} // namespace

namespace {

enum class Sequence { kValid, kMalformed, kOutOfRange };

// Decodes the sequence at position (position < text.size()). A malformed
// sequence leaves position at the offending byte; any other moves it past
// the sequence.
Sequence decodeSequence(std::string_view text, std::size_t& position, char32_t& value) {
    const auto lead = static_cast<unsigned char>(text[position]);
    if (lead < 0x80) {
        ++position;
        value = lead;
        return Sequence::kValid;
    }
    const std::size_t length = sequenceLength(lead);
    if (length == 0 || text.size() - position < length) {
        return Sequence::kMalformed;
    }
    value = lead & (0x7F >> length);
    ++position;
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[position]);
        if (!isContinuation(byte)) {
            return Sequence::kMalformed;
        }
        value = (value << 6) | (byte & 0x3F);
        ++position;
    }
    if (length >= kShortestFormMinimum.size() || value > kMaximumCodePoint ||
        value < kShortestFormMinimum[length]) {
        return Sequence::kOutOfRange;
    }
    return Sequence::kValid;
}

} // namespace

std::size_t completeUtf8Length(std::string_view text) {
    // A sequence is at most four bytes long, so only its lead among the last
    // three bytes can announce more than there are.
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if (!isContinuation(byte)) {
            return sequenceLength(byte) > back ? text.size() - back : text.size();
        }
    }
    return text.size();
}

char32_t decodeUtf8Char(std::string_view text, std::size_t& position) {
    if (position >= text.size()) {
        position = text.size();
        return kReplacementCharacter;
    }
    char32_t value = 0;
    switch (decodeSequence(text, position, value)) {
    case Sequence::kValid:
        return value;
    case Sequence::kMalformed:
        return skipMalformed(text, position);
    case Sequence::kOutOfRange:
        break;
    }
    return kReplacementCharacter;
}

bool decodeUtf8Strict(std::string_view text, std::size_t& position, char32_t& value) {
    if (position >= text.size()) {
        return false;
    }
    return decodeSequence(text, position, value) == Sequence::kValid && !utf16::isSurrogate(value);
}

void appendUtf8(char32_t codePoint, std::string& out) {
    if (utf16::isSurrogate(codePoint) || codePoint > kMaximumCodePoint) {
        codePoint = kReplacementCharacter;
    }
    appendEncoded(codePoint, out);
}

} // namespace vestrel
