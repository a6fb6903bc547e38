// Feeds arbitrary values of Evolution's (store path, the message's file,
// subject: texts of any length, none, not UTF-8) to what reads them into the
// add-in's item, and that item into its record, which must stay within the
// record's size and read back.

#include "EvolutionMessage.h"
#include "MainMod.h"

#include <cstddef>
#include <cstdint>
#include <orvane/watchrecords/CopyDataRecords.h>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane::addin;
    using namespace orvane::addin::evolution;
    std::string fields[3];
    std::size_t field = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && field < 2) {
            ++field;
        } else {
            fields[field].push_back(static_cast<char>(data[i]));
        }
    }
    const MessageValues values{fields[0], fields[1], fields[2]};
    // The folder is one of the profile's stores, or none of them.
    std::vector<orvane::platform::mapi::maildir::ProfileSetting> profiles(1);
    if (size % 2 == 1) {
        profiles.front().stores.push_back({"Mail", values.storePath});
    }
    const auto place = messagePlaceOf(values.storePath, values.messageFile);
    if (place && (place->unique.empty() || place->unique.find('/') != std::string::npos ||
                  place->dir.find('/') != std::string::npos)) {
        __builtin_trap();
    }
    const auto item = EvolutionMessage::of(values, profiles);
    if (!item) {
        return 0;
    }
    const auto record =
        orvane::watcher::encodeItemRecord(savedItemRecord(*item, item->itemClass()));
    if (record.size() > orvane::watcher::ItemRecord::kMaxSize ||
        !orvane::watcher::decodeItemRecord(record)) {
        __builtin_trap();
    }
    return 0;
}
