#pragma once

// One mail folder as the e-mail agent's properties carry it. The crawler
// writes and reads the same text form.

#include "vestrel/DateTime.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct FolderRecord {
    std::u16string path;
    std::u16string name;
    // The folder's identity when records are compared.
    std::u16string entryIdHex;
    // The fields below are the crawler's; they are only carried here.
    std::int32_t count = 0;
    vestrel::DateTime date{};
    bool flag = true;
    std::int32_t number = 0;
};

// name#path#entry id#count#date#flag#number, each field escaped.
std::u16string encodeFolderRecord(const FolderRecord& record);
// Short or odd texts give the defaults of a new record for what is missing.
FolderRecord decodeFolderRecord(std::u16string_view text);
// The record texts joined by ";" (escaped once more); an empty list gives a
// single backslash.
std::u16string encodeFolderRecords(const std::vector<FolderRecord>& records);
std::vector<FolderRecord> decodeFolderRecords(std::u16string_view text);

} // namespace orvane
