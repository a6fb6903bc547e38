#include "orvane/server/FolderRecord.h"

#include "vestrel/NumberText.h"
#include "vestrel/TextEncoding.h"
#include "vestrel/WideText.h"

namespace orvane {

namespace {

constexpr char16_t kFieldSeparator = u'#';
constexpr char16_t kRecordSeparator = u';';
constexpr std::size_t kFieldsBeforeDate = 4;

std::int32_t to32Bits(std::u16string_view text) {
    return static_cast<std::int32_t>(vestrel::textToInt64(text));
}

} // namespace

std::u16string encodeFolderRecord(const FolderRecord& record) {
    return vestrel::joinEscaped(
        {
            record.name,
            record.path,
            record.entryIdHex,
            vestrel::wideFromInt64(record.count),
            vestrel::fromNarrow(record.date.format(), vestrel::kEncodingAscii),
            record.flag ? u"true" : u"false",
            vestrel::wideFromInt64(record.number),
        },
        kFieldSeparator);
}

FolderRecord decodeFolderRecord(std::u16string_view text) {
    FolderRecord record;
    const std::vector<std::u16string> fields = vestrel::splitEscaped(text, kFieldSeparator);
    if (fields.size() < kFieldsBeforeDate) {
        return record;
    }
    record.name = fields[0];
    record.path = fields[1];
    record.entryIdHex = fields[2];
    record.count = to32Bits(fields[3]);
    if (fields.size() > 4 && !fields[4].empty()) {
        record.date.parse(vestrel::toNarrow(fields[4], vestrel::kEncodingAscii));
    }
    if (fields.size() > 5) {
        record.flag = fields[5] != u"false";
    }
    if (fields.size() > 6) {
        record.number = to32Bits(fields[6]);
    }
    return record;
}

std::u16string encodeFolderRecords(const std::vector<FolderRecord>& records) {
    std::vector<std::u16string> texts;
    texts.reserve(records.size());
    for (const FolderRecord& record : records) {
        texts.push_back(encodeFolderRecord(record));
    }
    return vestrel::joinEscaped(texts, kRecordSeparator);
}

std::vector<FolderRecord> decodeFolderRecords(std::u16string_view text) {
    std::vector<FolderRecord> records;
    for (const std::u16string& piece : vestrel::splitEscaped(text, kRecordSeparator)) {
        records.push_back(decodeFolderRecord(piece));
    }
    return records;
}

} // namespace orvane
