#pragma once

#include "vestrel/ErrorDefinition.h"

#include <string>
#include <string_view>
#include <vector>

namespace vestrel {

// The contents of one error-text file: a header (language, package,
// priority) and the entries, each starting at an "Id" line.
struct ErrorTextFile {
    enum class Status { kRead, kCannotOpen, kBadSyntax };

    Language language = kLanguageAmericanEnglish;
    std::u16string package;
    int priority = 5;
    std::vector<ErrorDefinition> entries;

    // Reads and parses the file at path; on any status but kRead the result
    // holds nothing of the file.
    static Status read(const std::u16string& path, ErrorTextFile& out);
    // Parses lines already split; false on a syntax error.
    static bool parse(const std::vector<std::u16string>& lines, ErrorTextFile& out);
};

} // namespace vestrel
