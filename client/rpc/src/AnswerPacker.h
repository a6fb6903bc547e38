#pragma once

#include "AnswerScanner.h"

#include <cstdint>
#include <orvane/model/PackedNoun.h>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// Reads an answer's array of nouns straight into packed nouns, with no
// value cells made for their strings: a legend part's few hundred nouns
// hold thousands of members. It reads only the plain form the server
// writes (each item a struct whose "Type" is a string, every member's name
// first and no name twice, no character that a string value would change);
// anything else it leaves, and the array is then read into values as any
// other, which words the faults.
class AnswerPacker {
public:
    explicit AnswerPacker(AnswerScanner& scanner) : scanner_(scanner) {}

    // Reads the rest of a <value> just begun, which holds the array; false
    // when it leaves it (the scanner then stands anywhere).
    bool list(std::vector<PackedNoun>& nouns);

private:
    bool value(std::string& out, int depth);
    bool typed(std::string_view type, std::string& out, int depth);
    bool structure(std::string& out, int depth, bool* typedNoun);
    bool member(std::string& out, int depth, std::vector<std::uint32_t>& names, bool* typedNoun);
    bool array(std::string& out, int depth);
    bool scalar(std::string_view type, std::string& out);
    bool text(std::string& out);
    bool starts(std::string_view name);
    bool ends();

    AnswerScanner& scanner_;
};

} // namespace orvane
