#pragma once

#include "orvane/model/BaseNoun.h"

#include <cstddef>
#include <string_view>

namespace orvane {

// Reads one noun in exactly the form the writer produces (no whitespace, no
// attributes, value elements "str", "int", "bool" and "date", plain ASCII
// keys) straight from the text, without the general reader's per-byte
// stream. It answers false for anything else, and the caller reads that
// noun again with the general reader, which gives every error and keeps
// every limit; a noun made before it gave up is left to the release pool.
class CanonicalNounReader {
public:
    explicit CanonicalNounReader(std::string_view text) : text_(text) {}

    // The noun starting at position (with "<noun>"); position moves past
    // its end tag on success.
    bool read(std::size_t& position, BaseNoun*& noun) const;

private:
    bool readProperty(std::size_t& at, BaseNoun& noun) const;
    // The bytes from at up to the next "<"; false when there is none.
    bool textUpTo(std::size_t& at, std::string_view& text) const;
    bool literal(std::size_t& at, std::string_view expected) const;

    std::string_view text_;
};

} // namespace orvane
